#pragma once
// The app's client of the maker's service server. Each opening of the main menu asks it whether
// the app may go on, must be updated or is paused; the answer also brings the promoted video,
// the promoted app, the event banners and the notice popups, whose pictures it keeps in the
// data folder. It reports what the child was shown and what a grown-up tapped, and opens the
// host's store, video and web pages.
//
//   TrovaSystem::instance().GetSystemInfo([](Trova::Network::EStatus status) { ... });
//
// Every request ends in exactly one status for the menu: a server that is down, slow past the
// time-outs or answers nonsense gives Fail, and nothing of a broken answer is kept.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/service_init.h"
#include "core/trova.h"
#include "engine/host/host.h"
#include "engine/math/math.h"
#include "engine/net/http.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/task/task.h"

namespace Trova {

class TrovaSystem : public engine::Component, public ServiceInit {
 public:
  struct StatusInfo {
    Ads::EKind ads = Ads::EKind::NO;  // nothing sets or reads it
    Language::EKind language = Language::EKind::Korean;
    int updateVersion = 0;  // the newest version code
    Active::EKind active = Active::EKind::Active;
    int64_t serverTime = 0;  // milliseconds since the Unix epoch
    int reviewperiod = 0;    // nothing sets or reads it
  };
  struct YoutubeInfo {
    std::string key;  // the video link
    Youtube::EKind kind = Youtube::EKind::No;
    std::string thumbUrl;
  };
  struct MoreInfo {
    MoreApps::EKind kind = MoreApps::EKind::No;
    std::string action;  // the promoted app's identifier
    std::string icon;    // the icon's address
  };
  struct PopupInfo {
    Popup::EKind kind = Popup::EKind::No;
    std::string action;  // the promoted app's identifier
    std::string url;     // the picture's folder
    std::string img;     // the picture's file part
    std::string text;    // the title
    int view_order = 0;
    std::string fix_date;
  };
  struct EventInfo {
    std::string tbl_key;  // the event's id
    std::string event_name;
    int64_t interval = 0;  // milliseconds
    std::string event_link;
    std::string img_url;
    std::string btn_text;
    std::string fix_date;
  };
  enum class ETextureKind { More = 0, Youtube = 1, Popup = 2 };
  using Response = std::function<void(Network::EStatus)>;

  static constexpr const char* POPUP_RESET_TIME_KEY = "popup_reset_time_info";
  static constexpr const char* TROVA_POPUP_SHOW_IDX_KEY = "popup_prev_idx";
  static constexpr const char* AFFILIATE_RESET_TIME_KEY = "affilate_reset_time_key_";
  static constexpr const char* AFFILIATE_LAST_SHOW_TIME = "affilate_last_show_time_";
  static constexpr const char* POPUP_TIME_KEY = "PopupTime";
  static constexpr const char* kStatusPath = "/rpc/mobile/other/main/init/v2/";
  static constexpr const char* kShowPath = "/rpc/mobile/advertise/show";
  static constexpr const char* kClickPath = "/rpc/mobile/advertise/click";
  static constexpr const char* kEventPath = "/rpc/mobile/advertise/event";
  static constexpr double kPicturePollSeconds = 0.01;  // game seconds
  static constexpr int kVersionOffAndroid = 9999;      // never asks for an update
  static constexpr size_t kMaxImgNameBytes = 255;

  std::string typeName() const override { return "TrovaSystem"; }

  // The one client: the living one; else one found in the open scene; else a new object
  // "TrovaSystem" kept across scene loads. Init runs once either way.
  static TrovaSystem& instance();
  static bool hasInstance() { return _instance.alive(); }

  void init() override { Init(); }
  void Init();
  void SetLanguage();
  void SetOS();
  OS::EKind GetOS() const { return _os; }
  engine::HostObject GetAndroidObject() const { return _myObj; }

  // --- the status request ------------------------------------------------------------------
  // `response` is called exactly once, from a later frame.
  void GetSystemInfo(Response response);
  void NetworkFail(const Response& response);
  void CheckPopUpResetTime();
  PopupInfo GetProperPopupInfo();
  void DownloadFile(int order, Response response);
  void DownloadComplete(const Response& response);

  // --- logs (fire and forget) -----------------------------------------------------------
  void SetLog(Log::Type type, Log::Kind kind, const std::string& packageName);
  void SetEventLog(const std::string& eventName, const std::string& type);

  // --- pictures -----------------------------------------------------------------------------
  // A new texture from the stored picture of that kind, or none. A stored file that does not
  // decode is removed, so the next answer fetches it again.
  std::shared_ptr<engine::Texture> GetTxture(ETextureKind kind);
  // The picture's file name in the data folder: from the last "/" before the first ".png" to
  // the end. "" (no fetch, no file) for anything but an http or https address, and for a name
  // that is not one safe file name (separators, "..", control characters, over 255 bytes).
  static std::string GetImgName(std::string_view url);

  // --- the installed app and the host pages ---------------------------------------------------
  // The installed version code; -1 while the host has given none.
  int GetVersion();
  // The same, with none for an unknown version (which must not force an update).
  std::optional<int> installedVersion();
  void MoveApp(const std::string& packageName);
  void MoveCompany(const std::string& company);
  void MoveYoutube(const std::string& url);
  void OpenWebView(const std::string& url);

  // --- members nothing in the app calls, kept as the maker's client has them ----------------
  bool isKorean();
  void ChangeLanguage(int language);
  static engine::Vec2 GetDesignSize() { return {1280.f, 720.f}; }
  std::string GetCountry();
  void MoveYoutube(Youtube::EKind kind, const std::string& key);
  void UpdateApp();
  void MoveReview();
  void MoveWeb(const std::string& url);
  bool GetIsInstall(const std::string& packageName) const;
  template <class T>
  static void Shuffle(std::vector<T>& list);

  // The device clock in milliseconds since the Unix epoch (event banners are timed on it).
  int64_t deviceNowMillis() const;
  // Tests set their own clock.
  std::function<int64_t()> deviceClock;

  // --- fields -------------------------------------------------------------------------------
  StatusInfo statusInfo;
  YoutubeInfo youtubeInfo;
  MoreInfo moreInfo;
  PopupInfo popupInfo;
  bool isFirst = true;
  bool _isNetwork = false;
  engine::HostClass _myCls;
  engine::HostObject _myObj;
  OS::EKind _os = OS::EKind::Android;
  std::vector<std::string> _installList;
  int _version = -1;
  std::string _country;
  std::vector<PopupInfo> _popupInfoList;
  std::vector<EventInfo> eventInfoList;
  int pouupPeriod = 0;  // hours

  // The service server's base address (plain HTTP, port 2021, no path), from the settings.
  std::string REAL_SERVER;
  // Limits of the status and log requests and of the pictures.
  engine::HttpOptions requestOptions = engine::HttpOptions::text();
  engine::HttpOptions pictureOptions = engine::HttpOptions::picture();

  static engine::Ref<TrovaSystem> _instance;

 private:
  engine::Task IGetSystemInfo(Response response);
  engine::Task IDownloadFile(std::string fileName, std::string url,
                             std::function<void(bool stored)> done);
  engine::Task ISendLog(std::string path, std::vector<engine::HttpField> fields);
  // The event rule: a new or changed event at once, a known one after its interval.
  bool takeEvent(const EventInfo& event, int64_t now);
  static void respond(const Response& response, Network::EStatus status);

  engine::TaskHandle _systemInfoTask;  // kept as the maker's client keeps it; nothing reads it
};

template <class T>
void TrovaSystem::Shuffle(std::vector<T>& list) {
  if (list.size() < 2) return;
  auto& random = engine::World::current().random();
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    size_t j = static_cast<size_t>(
        random.intClosed(static_cast<int>(i), static_cast<int>(list.size() - 1)));
    std::swap(list[i], list[j]);
  }
}

}  // namespace Trova
