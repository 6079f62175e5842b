/*
 * Forwards calls to objects on the platform side through the engine's Host, using three handles
 * stored by Init: the current activity, the utility object and the ads object. Init has to run
 * before the methods that use those handles. Web links and package names are checked before they
 * are sent; a refused one is logged and the call dropped. Plain calls return the host's value as
 * it comes, while knownVersion and GetCountry use tryCall and handle a missing value.
 */
#include "core/android_manager.h"

#include <cctype>

#include "engine/content/component_registry.h"
#include "engine/host/desktop_host.h"
#include "engine/log/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

engine::Ref<AndroidManager> AndroidManager::instance;

namespace {

const bool kResetsRegistered = [] {
  engine::AppContext::onReset([] { AndroidManager::instance.reset(); });
  return true;
}();

// Plain ASCII ranges keep the result independent of the locale, so a byte of a Korean letter is
// not a letter here.
bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

RUMO_COMPONENT(AndroidManager) {}

AndroidManager& AndroidManager::GetInstance() {
  return ServiceInit::instance<AndroidManager>(instance, "AndroidManager");
}

engine::Host& AndroidManager::host() {
  return world().service<engine::Host>();
}

void AndroidManager::Init() {
  auto& h = host();
  // The activity is fetched before UtilInit, which passes it to the utility object; utilInstance
  // has to be set by then too. AdmobInit later sends the same activity.
  mainActivity =
      h.getStaticObject(h.findClass(engine::DesktopHost::kPlayerActivityClass), "currentActivity");
  utilInstance = h.callStaticObject(h.findClass(kUtilClass), "getInstance");
  UtilInit();
  admobManagerInstance = h.callStaticObject(h.findClass(kAdmobClass), "getInstance");
}

// --- checks ----------------------------------------------------------------------------------

bool AndroidManager::isWebLink(std::string_view url) {
  auto hasScheme = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  if (!hasScheme("http://") && !hasScheme("https://")) return false;
  // Refuses spaces, control characters and DEL. Reading the bytes as unsigned matters: UTF-8 bytes
  // of 0x80 and up would be negative in a signed char and fall below 0x21.
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7f) return false;
  return true;
}

bool AndroidManager::isPackageName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  int parts = 0;
  size_t i = 0;
  // The bound includes the end so that a trailing dot is caught: after "a.b." i equals the size,
  // and the test for a letter returns false. A well-formed name leaves by the break below.
  while (i <= name.size()) {
    // One part: a letter, then letters, digits or underscores, up to a dot or the end.
    if (i == name.size() || !isLetter(name[i])) return false;
    ++i;
    while (i < name.size() && (isLetter(name[i]) || isDigit(name[i]) || name[i] == '_')) ++i;
    ++parts;
    if (i == name.size()) break;
    if (name[i] != '.') return false;
    ++i;
  }
  // At least one dot is required: "a.b_1" has two parts and passes, "a" has one and fails.
  return parts >= 2;
}

bool AndroidManager::checkLink(const std::string& url, const char* what) {
  if (isWebLink(url)) return true;
  engine::log(std::string(what) +
              " ignored: not an http or https address: " + engine::sanitizeLogText(url));
  return false;
}

bool AndroidManager::checkPackage(const std::string& package, const char* what) {
  if (isPackageName(package)) return true;
  engine::log(std::string(what) +
              " ignored: not a package name: " + engine::sanitizeLogText(package));
  return false;
}

// --- the utility object -------------------------------------------------------------------

void AndroidManager::UtilInit() {
  host().call(utilInstance, "Init", {mainActivity});
}

int AndroidManager::GetVersion() {
  int version = host().callInt(utilInstance, "getVersion");
  engine::log("version : " + std::to_string(version));
  return version;
}

std::optional<int> AndroidManager::knownVersion() {
  // tryCall leaves the value empty when the host gives none, so the caller can tell an unknown
  // version from a number; GetVersion has only an int to return.
  std::optional<int> version = host().tryCall<int>(utilInstance, "getVersion");
  engine::log("version : " + (version ? std::to_string(*version) : std::string("unknown")));
  return version;
}

std::string AndroidManager::GetCountry() {
  // A host that raises answers as one without the object would.
  return host().tryCall<std::string>(utilInstance, "getCountry").value_or("AOS");
}

void AndroidManager::SendMoreApp(const std::string& package) {
  if (checkPackage(package, "store page")) host().call(utilInstance, "sendMoreApp", {package});
}

void AndroidManager::ShowCompanyPage() {
  host().call(utilInstance, "showCompanyPage");
}

void AndroidManager::ShowAppPage(const std::string& package) {
  if (checkPackage(package, "store page")) host().call(utilInstance, "showAppPage", {package});
}

void AndroidManager::ShowYoutubeChannel(const std::string& channelName) {
  host().call(utilInstance, "showYoutubeChannel", {channelName});
}

void AndroidManager::ShowYoutube(const std::string& url) {
  if (checkLink(url, "video link")) host().call(utilInstance, "showYoutube", {url});
}

void AndroidManager::OpenWebView(const std::string& url) {
  if (checkLink(url, "web page")) host().call(utilInstance, "openWebView", {url});
}

bool AndroidManager::IsWifiConnected() {
  return host().callBool(utilInstance, "isWifiConnected");
}

void AndroidManager::OpenSetting() {
  host().call(utilInstance, "openSetting");
}

int AndroidManager::GetAndroidVersion() {
  int version = host().callInt(utilInstance, "getAndroidVersion");
  engine::log("version : " + std::to_string(version));
  return version;
}

// --- the ads object -------------------------------------------------------------------------

void AndroidManager::AdmobInit() {
  host().call(admobManagerInstance, "Init", {mainActivity});
}

void AndroidManager::LoadInterstitialAd(const std::string& adUnitID) {
  host().call(admobManagerInstance, "loadInterstitial", {adUnitID});
}

void AndroidManager::AddBannerAd(const std::string& adUnitID) {
  host().call(admobManagerInstance, "addBanner", {adUnitID});
}

void AndroidManager::ShowBannerAd() {
  host().call(admobManagerInstance, "showBannerView");
}

void AndroidManager::HideBannerAd() {
  host().call(admobManagerInstance, "hideBannerView");
}

void AndroidManager::ShowInterstitialAd(const std::string& adUnitID) {
  host().call(admobManagerInstance, "showInterstitial", {adUnitID});
}
