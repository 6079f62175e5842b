/*
 * Asks the service server how the app stands and turns the checked answer into shared state, saved
 * preferences and stored pictures. A status request runs as a task: it fills statusInfo and the
 * banners, on a first request also picks the events and one popup, then fetches up to three
 * pictures one after another before the caller hears its status. A failed request reports at once
 * and falls back to the banners saved by the last good answer. Init has to come first, since it
 * sets the server address, the language and the host object that the page-opening methods use.
 */
#include "core/trova_system.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>

#include "core/android_manager.h"
#include "core/app_settings.h"
#include "core/trova_player_prefs_keys.h"
#include "core/trova_status_answer.h"
#include "engine/content/component_registry.h"
#include "engine/files/data_folder.h"
#include "engine/host/desktop_host.h"
#include "engine/image/image_decoder.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace Trova {

engine::Ref<TrovaSystem> TrovaSystem::_instance;

namespace {

// Runs during static initialization, so the reset hook is in place before any client is created
// through instance(). The hook drops the shared reference, and the next instance() call has to
// find or make a client again.
const bool kResetsRegistered = [] {
  engine::AppContext::onReset([] { TrovaSystem::_instance.reset(); });
  return true;
}();

constexpr const char* kOs = "android";
constexpr const char* kLanguage = "korean";  // whatever the device speaks

// Subtracts without signed overflow, which would be undefined. Overflow needs operands of opposite
// sign, so the sign of b tells the direction: the largest int64 minus -1 stays at the largest, the
// smallest minus 1 stays at the smallest. Stored times come from preferences and can hold any
// int64.
int64_t saturatingSub(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_sub_overflow(a, b, &out))
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return out;
}

bool hasWebScheme(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace

RUMO_COMPONENT(Trova::TrovaSystem) {
  type.field("isFirst", &TrovaSystem::isFirst);
}

TrovaSystem& TrovaSystem::instance() {
  return ServiceInit::instance<TrovaSystem>(_instance, "TrovaSystem");
}

// Puts the per-run state back to its start: a version of -1 and an empty country make the next
// reader ask the host again. A server address that is already set is kept; only an empty one is
// taken from the settings.
void TrovaSystem::Init() {
  isFirst = true;
  _installList.clear();
  _version = -1;
  _country.clear();
  if (REAL_SERVER.empty()) REAL_SERVER = world().service<AppSettings>().serviceServer;
  SetLanguage();
  SetOS();
}

void TrovaSystem::SetLanguage() {
  // -1 means no choice was saved, and then the device language decides. That result is not written
  // back, so the device is asked again at each Init until a choice is stored.
  int stored = world().service<engine::Prefs>().get(TrovaPlayerPrefsKeys::isKorean, -1);
  if (stored == -1) stored = world().service<engine::Host>().systemLanguageIsKorean() ? 1 : 0;
  statusInfo.language = static_cast<Language::EKind>(stored);
}

void TrovaSystem::SetOS() {
  _os = OS::EKind::Android;
  auto& host = world().service<engine::Host>();
  _myCls = host.findClass(engine::DesktopHost::kPlayerActivityClass);
  _myObj = host.getStaticObject(_myCls, "currentActivity");
}

int64_t TrovaSystem::deviceNowMillis() const {
  if (deviceClock) return deviceClock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// An empty std::function throws when called, so a caller that wants no status may pass none.
void TrovaSystem::respond(const Response& response, Network::EStatus status) {
  if (response) response(status);
}

// --- the status request ----------------------------------------------------------------------

void TrovaSystem::GetSystemInfo(Response response) {
  _systemInfoTask = engine::startTask(this, IGetSystemInfo(std::move(response)), "IGetSystemInfo");
}

// Each way out reports through one path: NetworkFail, a direct Pause or Update, or the picture
// chain that ends in DownloadComplete. The response is taken by value because the task outlives
// the call that started it.
engine::Task TrovaSystem::IGetSystemInfo(Response response) {
  // Assumed up until proved otherwise; NetworkFail is what turns it false again, so Pause and
  // Update leave it true.
  _isNetwork = true;
  auto& host = world().service<engine::Host>();
  engine::HttpRequest request = world().service<engine::Http>().postForm(
      REAL_SERVER + kStatusPath,
      {{"package_name", host.applicationId()}, {"os", kOs}, {"language", kLanguage}},
      requestOptions);
  co_await engine::until([&request] { return request.done(); });
  if (!request.ok()) {
    engine::log("service status failed: " + engine::sanitizeLogText(request.errorText()));
    NetworkFail(response);
    co_return;
  }

  // Read before the answer, because the update verdict depends on it. None makes the reader skip
  // the update test instead of comparing against -1.
  std::optional<int> installed = installedVersion();
  TrovaStatusAnswer answer = TrovaStatusAnswer::read(request.body(), installed, isFirst);
  if (answer.verdict == TrovaStatusAnswer::Verdict::Fail) {
    engine::log("service status unreadable: " + engine::sanitizeLogText(answer.error));
    NetworkFail(response);
    co_return;
  }
  // From here on the answer is known to be whole: nothing below can fail half-way.
  statusInfo.serverTime = answer.time;
  // Replaces the language SetLanguage chose, in memory only; the saved choice stays as it was.
  statusInfo.language = answer.language;
  statusInfo.updateVersion = answer.versionCode;
  statusInfo.active = static_cast<Active::EKind>(answer.active);
  // Pause and Update both leave before the banners are touched, so the ones from an earlier good
  // answer stay in memory and in the preferences, and no picture is fetched.
  if (answer.verdict == TrovaStatusAnswer::Verdict::Pause) {
    respond(response, Network::EStatus::Pause);
    co_return;
  }
  if (!answer.versionKnown) engine::log("installed version unknown: the update test is skipped");
  if (answer.verdict == TrovaStatusAnswer::Verdict::Update) {
    respond(response, Network::EStatus::Update);
    co_return;
  }

  auto& prefs = world().service<engine::Prefs>();
  // Each banner field is saved as well as set, because NetworkFail reads these same keys back when
  // a later request fails. A field added here needs its counterpart there.
  youtubeInfo = answer.youtube;
  prefs.set(TrovaPlayerPrefsKeys::youtubeInfoKind, static_cast<int>(youtubeInfo.kind));
  prefs.set(TrovaPlayerPrefsKeys::youtubeInfoUrl, youtubeInfo.thumbUrl);
  prefs.set(TrovaPlayerPrefsKeys::youtubeInfoKey, youtubeInfo.key);
  moreInfo = answer.more;
  prefs.set(TrovaPlayerPrefsKeys::moreInfoKind, static_cast<int>(moreInfo.kind));
  prefs.set(TrovaPlayerPrefsKeys::moreInfoIcon, moreInfo.icon);
  prefs.set(TrovaPlayerPrefsKeys::moreInfoAction, moreInfo.action);

  if (isFirst && answer.hasFirstParts) {
    // Read once, so that all events of one answer are measured against the same moment.
    const int64_t now = deviceNowMillis();
    eventInfoList.clear();
    for (auto& event : answer.events)
      if (takeEvent(event, now)) eventInfoList.push_back(std::move(event));

    // Cleared first: if no popup survives the filter below, kind No makes DownloadFile skip the
    // popup picture.
    popupInfo.kind = Popup::EKind::No;
    pouupPeriod = answer.popupPeriod;
    _popupInfoList.clear();
    const std::string& self = host.applicationId();
    // A popup that names no app, or promotes this very app, is dropped.
    for (auto& popup : answer.popups)
      if (!popup.action.empty() && popup.action != self) _popupInfoList.push_back(std::move(popup));
    if (!_popupInfoList.empty()) {
      // The order matters twice. The reset looks at the first popup in the answer's order, which
      // GetProperPopupInfo then sorts away, and it clears the saved index that GetProperPopupInfo
      // reads and advances.
      CheckPopUpResetTime();
      popupInfo = GetProperPopupInfo();
    }
  }
  DownloadFile(0, std::move(response));
}

// Two preferences per event, keyed by its id, hold the fix_date last seen and the time last shown.
// A different fix_date makes the event due at once and forgets the old time.
bool TrovaSystem::takeEvent(const EventInfo& event, int64_t now) {
  auto& prefs = world().service<engine::Prefs>();
  const std::string resetKey = AFFILIATE_RESET_TIME_KEY + event.tbl_key;
  const std::string lastKey = AFFILIATE_LAST_SHOW_TIME + event.tbl_key;
  if (event.fix_date != prefs.get(resetKey, "-1")) {
    prefs.remove(lastKey);
    prefs.set(resetKey, event.fix_date);
    return true;
  }
  // A stored time that does not read as a number counts as absent: now.
  int64_t last = TrovaStatusAnswer::parseDecimal(prefs.get(lastKey, "")).value_or(now);
  // Strictly more than the interval: with 86400000, an event shown exactly 86400000 ms ago still
  // waits and one ms later it is due. With no usable stored time the difference is 0, so a known
  // event with an interval of 0 or more is held back.
  return saturatingSub(now, last) > event.interval;
}

// Restores both banners from the last good answer, so they can still be shown with the pictures
// already stored. With nothing saved, the kinds become -1 and the texts empty. Events and popups
// are left as they are.
void TrovaSystem::NetworkFail(const Response& response) {
  _isNetwork = false;
  auto& prefs = world().service<engine::Prefs>();
  moreInfo.kind = static_cast<MoreApps::EKind>(prefs.get(TrovaPlayerPrefsKeys::moreInfoKind, -1));
  moreInfo.icon = prefs.get(TrovaPlayerPrefsKeys::moreInfoIcon, "");
  moreInfo.action = prefs.get(TrovaPlayerPrefsKeys::moreInfoAction, "");
  youtubeInfo.kind =
      static_cast<Youtube::EKind>(prefs.get(TrovaPlayerPrefsKeys::youtubeInfoKind, -1));
  youtubeInfo.thumbUrl = prefs.get(TrovaPlayerPrefsKeys::youtubeInfoUrl, "");
  youtubeInfo.key = prefs.get(TrovaPlayerPrefsKeys::youtubeInfoKey, "");
  respond(response, Network::EStatus::Fail);
}

void TrovaSystem::CheckPopUpResetTime() {
  if (_popupInfoList.empty()) return;
  auto& prefs = world().service<engine::Prefs>();
  // The first popup's date stands for the whole list. When it changes, the last popup time and the
  // rotation index go too, so DownloadComplete finds the popup due and the rotation starts over.
  const std::string& fixDate = _popupInfoList.front().fix_date;
  if (fixDate == prefs.get(POPUP_RESET_TIME_KEY, "-1")) return;
  prefs.remove(POPUP_TIME_KEY);
  prefs.remove(TROVA_POPUP_SHOW_IDX_KEY);
  prefs.set(POPUP_RESET_TIME_KEY, fixDate);
}

// Shows the popups in turn across runs. With three popups and a saved index of 2, the third is
// returned and 3 is saved; next time 3 is past the end, so the first is returned and 1 is saved.
// The index moves on when a popup is picked, whether or not it is shown.
TrovaSystem::PopupInfo TrovaSystem::GetProperPopupInfo() {
  if (_popupInfoList.empty()) return {};
  // Stable, so that equal view orders keep the answer's order from run to run.
  std::stable_sort(
      _popupInfoList.begin(), _popupInfoList.end(),
      [](const PopupInfo& a, const PopupInfo& b) { return a.view_order < b.view_order; });
  auto& prefs = world().service<engine::Prefs>();
  int index = prefs.get(TROVA_POPUP_SHOW_IDX_KEY, 0);
  // Also covers a list that has become shorter since the index was saved.
  if (index < 0 || static_cast<size_t>(index) >= _popupInfoList.size()) index = 0;
  prefs.set(TROVA_POPUP_SHOW_IDX_KEY, index + 1);
  return _popupInfoList[static_cast<size_t>(index)];
}

// --- picture files -------------------------------------------------------------------------

std::string TrovaSystem::GetImgName(std::string_view url) {
  if (!hasWebScheme(url)) return {};
  size_t png = url.find(".png");
  if (png == std::string_view::npos) return {};
  size_t slash = url.rfind('/', png);
  if (slash == std::string_view::npos) return {};
  std::string_view name = url.substr(slash + 1);
  if (name.empty() || name.size() > kMaxImgNameBytes) return {};
  if (name.find("..") != std::string_view::npos) return {};
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return {};
  if (!engine::DataFolder::validName(name)) return {};
  return std::string(name);
}

// One link of a chain: 0 is the video thumbnail, 1 the promoted app's icon, 2 the popup picture,
// and anything above ends it. Each finished picture calls this again with the next order, so the
// pictures load one at a time and the status is given after the last.
void TrovaSystem::DownloadFile(int order, Response response) {
  std::string url;
  switch (order) {
    case 0:
      url = youtubeInfo.thumbUrl;
      break;
    case 1:
      url = moreInfo.icon;
      break;
    case 2:
      if (popupInfo.kind == Popup::EKind::No) {
        DownloadComplete(response);
        return;
      }
      // DownloadComplete and GetTxture join the same two parts; all three must agree, or the
      // stored file will not be found under its name.
      url = popupInfo.url + popupInfo.img;
      break;
    default:
      DownloadComplete(response);
      return;
  }
  std::string fileName = GetImgName(url);
  engine::log("Download file : " + engine::sanitizeLogText(fileName) + " // " +
              engine::sanitizeLogText(url));
  engine::startTask(this,
                    IDownloadFile(std::move(fileName), std::move(url),
                                  [this, order, response = std::move(response)](bool) {
                                    // Whatever became of this picture, the next one follows.
                                    DownloadFile(order + 1, response);
                                  }),
                    "IDownloadFile");
}

// Every path has to call done exactly once, failures included, since done starts the next picture
// and in the end gives the menu its status. The strings are taken by value because they must live
// across the waits.
engine::Task TrovaSystem::IDownloadFile(std::string fileName, std::string url,
                                        std::function<void(bool stored)> done) {
  auto& folder = world().service<engine::DataFolder>();
  engine::log(object().name() + " ____ download Path - " + folder.root());
  // A picture is never fetched again under the same name.
  if (fileName.empty()) {
    done(false);
    co_return;
  }
  if (folder.exists(fileName)) {
    done(true);
    co_return;
  }
  engine::HttpRequest request = world().service<engine::Http>().getPicture(url, pictureOptions);
  while (!request.done()) co_await engine::seconds(kPicturePollSeconds);
  bool stored = false;
  if (!request.ok()) {
    engine::log("picture not fetched: " + engine::sanitizeLogText(url) + " : " +
                engine::sanitizeLogText(request.errorText()));
  } else if (!request.picture()) {
    // Not a PNG or JPEG within the limits: not kept, so a later answer can bring a good one.
    engine::log("picture not kept: " + engine::sanitizeLogText(url) + " does not decode");
  } else if (!folder.writeAll(fileName, request.body())) {
    // Written beside its name and renamed, so a failed write leaves no torn picture behind.
    engine::log("picture not written: " + engine::sanitizeLogText(fileName));
  } else {
    stored = true;
  }
  // Called after the write, so that DownloadComplete already finds the file when it checks for the
  // popup picture.
  done(stored);
}

// Chooses between Popup and Success. Popup needs a first request, a popup left after filtering,
// enough time since the last one and its picture in the data folder; without the picture the menu
// simply goes on.
void TrovaSystem::DownloadComplete(const Response& response) {
  if (isFirst && !_popupInfoList.empty()) {
    auto& prefs = world().service<engine::Prefs>();
    // A stored time that does not read as a number counts as absent ("0": due).
    int64_t popupTime = TrovaStatusAnswer::parseDecimal(prefs.get(POPUP_TIME_KEY, "0")).value_or(0);
    // A stored -1 keeps the popup off until CheckPopUpResetTime removes the key for a new
    // fix_date.
    if (popupTime != -1) {
      // Measured on the server's clock, unlike the events. Milliseconds become whole seconds,
      // rounded down: with a period of 24 hours the limit is 86400, so 86399999 ms gives 86399 and
      // is not yet due. The period is widened before multiplying so that a large one cannot
      // overflow int.
      int64_t elapsedSeconds = saturatingSub(statusInfo.serverTime, popupTime) / 1000;
      if (elapsedSeconds >= static_cast<int64_t>(pouupPeriod) * 3600) {
        bool pictureStored =
            world().service<engine::DataFolder>().exists(GetImgName(popupInfo.url + popupInfo.img));
        respond(response, pictureStored ? Network::EStatus::Popup : Network::EStatus::Success);
        return;
      }
    }
  }
  respond(response, Network::EStatus::Success);
}

std::shared_ptr<engine::Texture> TrovaSystem::GetTxture(ETextureKind kind) {
  std::string url;
  bool none = false;
  switch (kind) {
    case ETextureKind::More:
      none = moreInfo.kind == MoreApps::EKind::No;
      url = moreInfo.icon;
      break;
    case ETextureKind::Youtube:
      none = youtubeInfo.kind == Youtube::EKind::No;
      url = youtubeInfo.thumbUrl;
      break;
    case ETextureKind::Popup:
      none = popupInfo.kind == Popup::EKind::No;
      url = popupInfo.url + popupInfo.img;
      break;
  }
  if (none) return nullptr;
  std::string fileName = GetImgName(url);
  auto& folder = world().service<engine::DataFolder>();
  if (fileName.empty() || !folder.exists(fileName)) return nullptr;
  std::optional<std::string> bytes = folder.readAll(fileName);
  std::optional<engine::Image> image;
  if (bytes) image = engine::ImageDecoder::decode(*bytes);
  // A file that could not be read ends up here as well, and is removed just like one that does not
  // decode.
  if (!image) {
    engine::log("stored picture removed: " + fileName + " does not decode");
    folder.remove(fileName);
    return nullptr;
  }
  return engine::Texture::fromImage(std::move(*image), false, fileName);
}

// --- logs ------------------------------------------------------------------------------------

void TrovaSystem::SetLog(Log::Type type, Log::Kind kind, const std::string& packageName) {
  const bool show = type == Log::Type::Show;
  // Showing the video or the promoted app is not reported, and neither is a tap of kind Home;
  // these calls return without sending anything.
  if (show && (kind == Log::Kind::Youtube || kind == Log::Kind::More)) return;
  if (!show && kind == Log::Kind::Home) return;
  auto& host = world().service<engine::Host>();
  const bool home = kind != Log::Kind::Popup;
  // A tap on the video is reported under the fixed word "youtube", whatever package name the
  // caller passed.
  std::string package = !show && kind == Log::Kind::Youtube ? "youtube" : packageName;
  // Show and click differ in the path and in the name of the package field. A shown popup sends
  // popup_package with home "0" and popup "1"; a tap on the promoted app sends click_package with
  // home "1" and popup "0".
  std::vector<engine::HttpField> fields = {
      {"package", host.applicationId()},
      {"country", host.systemLanguage()},
      {"os", kOs},
      {show ? "popup_package" : "click_package", std::move(package)},
      {"home", home ? "1" : "0"},
      {"list", "0"},
      {"banner", "0"},
      {"popup", home ? "0" : "1"},
  };
  engine::startTask(this, ISendLog(show ? kShowPath : kClickPath, std::move(fields)), "SetLog");
}

void TrovaSystem::SetEventLog(const std::string& eventName, const std::string& type) {
  auto& host = world().service<engine::Host>();
  std::vector<engine::HttpField> fields = {
      {"package", host.applicationId()},
      {"country", host.systemLanguage()},
      {"os", kOs},
      {"event_name", eventName},
      {"type", type},
  };
  engine::startTask(this, ISendLog(kEventPath, std::move(fields)), "SetEventLog");
}

// The result is not looked at, so a log that fails is dropped without a retry or a message.
engine::Task TrovaSystem::ISendLog(std::string path, std::vector<engine::HttpField> fields) {
  engine::HttpRequest request = world().service<engine::Http>().postForm(
      REAL_SERVER + path, std::move(fields), requestOptions);
  co_await engine::until([&request] { return request.done(); });
}

// --- the installed app and the host pages ---------------------------------------------------

std::optional<int> TrovaSystem::installedVersion() {
  switch (_os) {
    case OS::EKind::Android:
      // A known version is kept for later calls. While the host gives none, -1 stays and the next
      // call asks again.
      if (_version == -1) {
        if (std::optional<int> v = AndroidManager::GetInstance().knownVersion()) _version = *v;
      }
      break;
    case OS::EKind::iOS:
      break;
    default:
      _version = kVersionOffAndroid;
      break;
  }
  if (_version == -1) return std::nullopt;
  return _version;
}

int TrovaSystem::GetVersion() {
  // Called for its effect of filling _version; the -1 it may leave is what this method returns for
  // unknown.
  installedVersion();
  return _version;
}

void TrovaSystem::MoveApp(const std::string& packageName) {
  engine::log("Move App (Package Name) : " + engine::sanitizeLogText(packageName));
  if (_os == OS::EKind::Android) AndroidManager::GetInstance().SendMoreApp(packageName);
}

void TrovaSystem::MoveCompany(const std::string&) {
  if (_os == OS::EKind::Android) AndroidManager::GetInstance().ShowCompanyPage();
}

void TrovaSystem::MoveYoutube(const std::string& url) {
  if (_os == OS::EKind::Android) AndroidManager::GetInstance().ShowYoutube(url);
}

void TrovaSystem::OpenWebView(const std::string& url) {
  if (_os == OS::EKind::Android) AndroidManager::GetInstance().OpenWebView(url);
}

// Reads the saved choice, not statusInfo.language, so it is false until a 1 has been stored.
bool TrovaSystem::isKorean() {
  return world().service<engine::Prefs>().get(TrovaPlayerPrefsKeys::isKorean, -1) == 1;
}

// Switches to the other language whatever the argument says, and saves it so that SetLanguage
// picks it up at the next Init.
void TrovaSystem::ChangeLanguage(int) {
  statusInfo.language = statusInfo.language == Language::EKind::Korean ? Language::EKind::English
                                                                       : Language::EKind::Korean;
  world().service<engine::Prefs>().set(TrovaPlayerPrefsKeys::isKorean,
                                       static_cast<int>(statusInfo.language));
}

// Asked once and kept while not empty. On iOS it stays empty.
std::string TrovaSystem::GetCountry() {
  if (_country.empty()) {
    if (_os == OS::EKind::Android)
      _country = AndroidManager::GetInstance().GetCountry();
    else if (_os != OS::EKind::iOS)
      _country = "window";
  }
  return _country;
}

void TrovaSystem::MoveYoutube(Youtube::EKind, const std::string& key) {
  engine::log("Move Youtube!!!");
  if (_os == OS::EKind::Android) AndroidManager::GetInstance().ShowYoutubeChannel(key);
}

void TrovaSystem::UpdateApp() {
  if (_os == OS::EKind::Android) world().service<engine::Host>().call(_myObj, "updateAppJava");
}

void TrovaSystem::MoveReview() {
  if (_os == OS::EKind::Android) world().service<engine::Host>().call(_myObj, "moveReviewJava");
}

void TrovaSystem::MoveWeb(const std::string& url) {
  if (_os != OS::EKind::Android) return;
  // The address is handed on to the host's own page opener, so anything but a web link is stopped
  // here and logged.
  if (!AndroidManager::isWebLink(url)) {
    engine::log("web page ignored: not an http or https address: " + engine::sanitizeLogText(url));
    return;
  }
  world().service<engine::Host>().call(_myObj, "moveWebJava", {url});
}

bool TrovaSystem::GetIsInstall(const std::string&) const {
  return false;
}

}  // namespace Trova
