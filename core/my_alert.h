#pragma once
// The alert box of the menus: a message and one or two buttons. It grows in at the design
// centre, raises alertEvent with the button used (0 left, 1 right) and removes itself.

#include <string>

#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"

class MyAlert : public engine::Component {
 public:
  class AlertEvent : public engine::Event<int> {};

  static constexpr float kGrowSeconds = 0.3f;
  static constexpr float kStartScale = 0.7f;  // of the box's scale, when it appears
  static constexpr engine::Vec2 kMsgSize{450.f, 500.f};
  static constexpr float kBoxWidth = 530.f;
  static constexpr float kMinBoxHeight = 200.f;
  static constexpr float kPadding = 120.f;    // above and below the message
  static constexpr float kButtonBand = 60.f;  // added when a button shows
  static constexpr float kMsgTop = 40.f;      // from the box's top to the message's
  static constexpr float kButtonY = 50.f;
  static constexpr float kLeftX = 140.f, kRightX = 390.f, kAloneX = 265.f;
  static constexpr const char* kCloseSoundPath = "Sound/btn_2";

  std::string typeName() const override { return "MyAlert"; }

  // At scale 1 with the box at the design centre; an empty text means no such button.
  void setAlert(const std::string& msgStr, const std::string& leftStr, const std::string& rightStr);
  void setAlert(float scale, engine::Vec2 bgPos, const std::string& msgStr,
                const std::string& leftStr, const std::string& rightStr);
  void onClickLeftBtn();
  void onClickRightBtn();
  engine::Vec2 getBgSize() const;

  void onCreate() override;

  AlertEvent alertEvent;
  int _btnCnt = 0;

 private:
  engine::SceneObject* bg() const;
  void showButton(const char* name, float x, const std::string& text, bool silent,
                  void (MyAlert::*onClick)());
};
