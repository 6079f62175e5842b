#pragma once
// The bridge to the Android host layer: the host's activity and its two singletons, the
// utility object (store, video and web pages, Wi-Fi, versions, the app's settings page) and
// the ads object. It binds them once per process; each operation calls one host method by
// name and, without the object, does nothing and answers 0, false or "AOS".
//
// Addresses and package names often come from the service server, so they are checked here,
// at the boundary: only http and https links open, and only well-formed package names reach
// the store; anything else is ignored with a log line.

#include <optional>
#include <string>
#include <string_view>

#include "core/service_init.h"
#include "engine/host/host.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class AndroidManager : public engine::Component, public ServiceInit {
 public:
  static constexpr const char* kUtilClass = "com.trova.rumomain.Util";
  static constexpr const char* kAdmobClass = "com.trova.rumomain.AdmobManager";

  std::string typeName() const override { return "AndroidManager"; }

  // The living instance; else the first in the open scene; else a new object "AndroidManager"
  // kept across scene loads. Init runs once.
  static AndroidManager& GetInstance();
  void init() override { Init(); }
  void Init();

  // --- the utility object -------------------------------------------------------------------
  void UtilInit();
  // The installed version code; 0 without the object. Logs "version : " and the value.
  int GetVersion();
  // The same, none when the host gives no value (so that no update is forced on a guess).
  std::optional<int> knownVersion();
  std::string GetCountry();
  void SendMoreApp(const std::string& package);
  void ShowCompanyPage();
  void ShowAppPage(const std::string& package);
  void ShowYoutubeChannel(const std::string& channelName);
  void ShowYoutube(const std::string& url);
  void OpenWebView(const std::string& url);
  bool IsWifiConnected();
  void OpenSetting();
  // The Android API level; 0 without the object. Logs "version : " and the value.
  int GetAndroidVersion();

  // --- the ads object -------------------------------------------------------------------------
  void AdmobInit();
  void LoadInterstitialAd(const std::string& adUnitID);
  void AddBannerAd(const std::string& adUnitID);
  void ShowBannerAd();
  void HideBannerAd();
  void ShowInterstitialAd(const std::string& adUnitID);

  // --- checks of what the server sends ------------------------------------------------------
  // An http or https address of one word.
  static bool isWebLink(std::string_view url);
  // ^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*)+$, at most 255 bytes.
  static bool isPackageName(std::string_view name);

  // --- fields -------------------------------------------------------------------------------
  static engine::Ref<AndroidManager> instance;
  engine::HostObject mainActivity;
  engine::HostObject utilInstance;
  engine::HostObject admobManagerInstance;

 private:
  engine::Host& host();
  bool checkLink(const std::string& url, const char* what);
  bool checkPackage(const std::string& package, const char* what);
};
