/*
 * Keeps the button labels and messages as compile-time constants, with the line breaks written
 * into the longer ones.
 */
#pragma once
// The texts of the alerts. The interface speaks Korean only.

struct MyString {
  static constexpr const char* Yes = "네";
  static constexpr const char* No = "아니오";
  static constexpr const char* Confirm = "확인";
  // Asks whether the user really wants to quit.
  static constexpr const char* MSG_Finish = "정말 종료하시겠습니까?";
  static constexpr const char* MSG_Down_Wifi =
      "컨텐츠를 다운로드합니다.\n(WiFi 연결을 권장합니다.)";
  static constexpr const char* MSG_Network_Fail = "네트워크 연결이 실패했습니다.";
  static constexpr const char* MSG_Server_Check = "서버 점검 중입니다.";
  static constexpr const char* MSG_Update = "새로운 버전이 나왔습니다.\n업데이트해주세요.";
  // Says that starting isn't possible during a download and asks for a moment's patience.
  static constexpr const char* MSG_Down_Check =
      "다운로드중에는 실행이 불가능합니다.\n잠시만 기다려주세요.";
  static constexpr const char* MSG_Load_Fail =
      "리소스를 불러오지 못하였습니다.\n다시 다운로드 해주세요.";
};
