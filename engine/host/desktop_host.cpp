#include "engine/host/desktop_host.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <regex>

#include "engine/log/log.h"

extern char** environ;

namespace engine {
namespace {

const std::string* textArg(const HostArgs& args, size_t i) {
  return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}
const int* intArg(const HostArgs& args, size_t i) {
  return i < args.size() ? std::get_if<int>(&args[i]) : nullptr;
}

bool isWebAddress(const std::string& url) {
  std::string head;
  for (char c : url.substr(0, 8))
    head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (head.rfind("http://", 0) != 0 && head.rfind("https://", 0) != 0) return false;
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7f) return false;  // one word, as the opener takes it
  return true;
}

}  // namespace

DesktopHost::DesktopHost(HostSettings settings, bool openPages)
    : settings_(std::move(settings)), openPages_(openPages) {}

DesktopHost::~DesktopHost() {
  reap();
}

bool DesktopHost::validStoreId(const std::string& id) {
  static const std::regex pattern(R"(^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*)+$)");
  return id.size() <= 255 && std::regex_match(id, pattern);
}

std::string DesktopHost::languageFromEnvironment() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    value = std::getenv(name);
    if (value && *value) break;
  }
  std::string code = value ? std::string(value).substr(0, 2) : "";
  static const std::pair<const char*, const char*> kNames[] = {
      {"ko", "korean"},     {"en", "english"}, {"ja", "japanese"},   {"zh", "chinese"},
      {"de", "german"},     {"fr", "french"},  {"es", "spanish"},    {"it", "italian"},
      {"pt", "portuguese"}, {"ru", "russian"}, {"vi", "vietnamese"}, {"th", "thai"},
  };
  for (const auto& [iso, english] : kNames)
    if (code == iso) return english;
  return "unknown";
}

bool DesktopHost::hasClass(const std::string& name) {
  if (!settings_.hostObjects) return false;
  return name == kPlayerActivityClass || name == kUtilClass || name == kAdsClass;
}

HostObject DesktopHost::staticField(const std::string& className, const std::string& field) {
  if (hasClass(className) && className == kPlayerActivityClass && field == "currentActivity")
    return {"activity"};
  return {};
}

HostResult DesktopHost::openStorePage(const std::string& id) {
  if (!validStoreId(id)) return HostResult::fail("not a store id");
  if (settings_.storePage.empty()) return {};
  return openPage(settings_.storePage + id);
}

HostResult DesktopHost::openPage(const std::string& url) {
  if (!isWebAddress(url)) return HostResult::fail("only http and https addresses open");
  openUrl(url);
  return {};
}

HostResult DesktopHost::invoke(const std::string& target, const std::string& m,
                               const HostArgs& args) {
  const HostSettings& s = settings_;
  if (target == kUtilClass && m == "getInstance" && hasClass(target)) return {HostObject{"util"}};
  if (target == kAdsClass && m == "getInstance" && hasClass(target)) return {HostObject{"admob"}};

  if (target == "util") {
    if (m == "Init" || m == "openSetting") return {};
    if (m == "getVersion") return {s.versionCode};
    if (m == "getCountry") return {s.country};
    if (m == "isWifiConnected") return {s.wifi};
    if (m == "getAndroidVersion") return {s.apiLevel};
    if (m == "showCompanyPage")
      return s.companyPage.empty() ? HostResult{} : openPage(s.companyPage);
    if (const std::string* text = textArg(args, 0)) {
      if (m == "sendMoreApp" || m == "showAppPage") return openStorePage(*text);
      if (m == "showYoutube" || m == "openWebView") return openPage(*text);
      if (m == "showYoutubeChannel")
        return s.channelPage.empty() ? HostResult{} : openPage(s.channelPage + *text);
    }
  } else if (target == "admob") {
    if (m == "Init" || m == "loadInterstitial" || m == "showBannerView" || m == "hideBannerView")
      return {};
    // No advert shows on a desktop: a banner has no height, a full-screen advert closes at once.
    if (m == "addBanner") {
      post("AdManager", "BannerHeight", "0");
      return {};
    }
    if (m == "showInterstitial") {
      post("AdManager", "ClosedFrontAd", "");
      return {};
    }
  } else if (target == "activity") {
    if (m == "dpToPx") {
      if (const int* dp = intArg(args, 0)) return {*dp};
    }
    if (m == "getVersion") return {s.versionName};
    if (m == "goMoreApps") return s.companyPage.empty() ? HostResult{} : openPage(s.companyPage);
    if (m == "sendMail" || m == "showWebView" || m == "showBannerJava") return {};
    if (m == "showFullJava") {
      post("TrovaAds", "FinishFullAds", "");
      return {};
    }
    if (m == "updateAppJava" || m == "moveReviewJava") return openStorePage(s.applicationId);
    if (m == "goPlayStore") {
      const std::string* link = textArg(args, 0);
      if (link && !link->empty()) return openPage(*link);
      return openStorePage(s.applicationId);
    }
    if (const std::string* url = textArg(args, 0); url && m == "moveWebJava") return openPage(*url);
  }
  return HostResult::fail("no method " + m + " with these arguments on " + target);
}

void DesktopHost::openUrl(const std::string& url) {
  if (!isWebAddress(url)) return;
  opened_.push_back(url);
  if (!openPages_) return;
  reap();
  // An argument vector, never a shell: the address cannot become a command.
  std::string program = "xdg-open";
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0)
    openers_.push_back(pid);
  else
    log("no browser opener for " + sanitizeLogText(url));
}

void DesktopHost::reap() {
  std::erase_if(openers_, [](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace engine
