/*
 * Drives TrovaSystem, the client that asks the service for the app's status, through whole
 * requests, and checks the status that comes back together with what was stored, chosen, fetched
 * and logged. A typical test builds a Process, scripts the replies of the fake host and the fake
 * HTTP transport, sets stored preferences and calls request(), which runs frames until the
 * callback fires. Preferences and replies must be in place before the request that reads them. A
 * Process stands for one run of the app, so what has to survive a restart must pass through its
 * data folder. The loopback tests at the end use real sockets instead.
 */
#include "core/trova_system.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "core/app_settings.h"
#include "core/fake_service_server.h"
#include "core/trova_status_answer.h"
#include "engine/files/data_folder.h"
#include "engine/host/fake_host.h"
#include "engine/net/fake_http_transport.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"

namespace {

using Trova::TrovaSystem;
using EStatus = Trova::Network::EStatus;
using engine::Json;

constexpr const char* kServer = "http://service.test:2021";
// Must stay kServer plus the path the client appends, because Process::request() serves its answer
// at exactly this address.
constexpr const char* kStatusUrl = "http://service.test:2021/rpc/mobile/other/main/init/v2/";
constexpr const char* kThumbUrl = "http://cdn.test/img/thumb.png";
constexpr const char* kIconUrl = "http://cdn.test/img/icon.png";
constexpr const char* kPopupFolder = "http://cdn.test/pop/";
constexpr int64_t kServerTime = 1'700'000'000'000;  // ms
constexpr int64_t kHour = 3'600'000;                // ms

// Write callback for stb. The context is the string that png() passes in, and the explicit size is
// needed because PNG data contains zero bytes.
void append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

// Builds a real, decodable PNG in memory. Every channel of every pixel is 200, so tests tell
// pictures apart by their width and height, not by their content. The last argument to stb is the
// row stride in bytes, w * 4.
std::string png(int w = 2, int h = 2) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 200);
  std::string out;
  stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// The default fix_date "p1" is what PopupPeriodTable stores beforehand, so that a list built with
// it counts as already known.
Json popup(const std::string& package, int viewOrder, const std::string& fixDate = "p1") {
  return {{"package", package},  {"img_url", kPopupFolder}, {"img", "notice.png"},
          {"img_text", "title"}, {"view_order", viewOrder}, {"fix_date", fixDate}};
}

// The interval and fix_date are Json rather than C++ types, so a test can pass a number, a text or
// an object and see which of them the client accepts.
Json event(const std::string& key, Json interval, Json fixDate) {
  return {{"tbl_key", key},
          {"event_name", "event " + key},
          {"interval", std::move(interval)},
          {"event_link", "https://event.test/" + key},
          {"img_url", "http://cdn.test/ev/" + key + ".png"},
          {"btn_text", "go"},
          {"fix_date", std::move(fixDate)}};
}

// A complete valid answer that leads to Success: version_code 5 equals the version the fake host
// reports, active is not -1, and the popup list is empty. Tests change single fields of it.
Json answer() {
  return {{"time", kServerTime},
          {"status_info", {{"language", "korean"}, {"version_code", 5}, {"active", 1}}},
          {"youtube_info", {{"link", "https://video.test/v"}, {"img", kThumbUrl}}},
          {"more_info", {{"package", "com.trova.other"}, {"icon", kIconUrl}}},
          {"event_info", Json::array()},
          {"popup_period", 24},
          {"popup_list", Json::array()}};
}

// One process of the app: a world over a data folder that may outlive it.
class Process {
 public:
  // An empty dataDir leaves the harness's own folder in place. Passing the same directory to
  // several Processes makes what one run stored visible to the next.
  explicit Process(const std::string& dataDir = {}) {
    if (!dataDir.empty()) world().service<engine::DataFolder>().setRoot(dataDir);
    auto owned = std::make_unique<engine::FakeHost>();
    // The raw pointer is taken before the move, because the world owns the backend from then on.
    // It stays usable only while h lives.
    host = owned.get();
    world().service<engine::Host>().setBackend(std::move(owned));
    host->answer("getVersion", {5});
    http = world().service<engine::Http>().fake();
    world().service<AppSettings>().serviceServer = kServer;
  }
  engine::World& world() { return h.world(); }
  engine::Prefs& prefs() { return world().service<engine::Prefs>(); }
  engine::DataFolder& folder() { return world().service<engine::DataFolder>(); }
  // Sets the clock again on each call, so the instance that comes back reads this Process's own
  // time. Tests should reach the client through here before the device time matters.
  TrovaSystem& trova() {
    TrovaSystem& t = TrovaSystem::instance();
    // Captures this, not the value, so a later change to now is seen at once. It also means that a
    // Process must not be moved once this has run.
    t.deviceClock = [this] { return now; };
    return t;
  }
  // One status request to its end; every status it answered (exactly one, one hopes).
  std::vector<EStatus> request(const std::string& body, int status = 200) {
    // The answer has to be registered before GetSystemInfo sends the request that will look for
    // it.
    http->answer(kStatusUrl, {status, body});
    std::vector<EStatus> got;
    trova().GetSystemInfo([&got](EStatus s) { got.push_back(s); });
    // Guards the contract that the callback comes in a later frame, so a caller may finish its own
    // set-up after GetSystemInfo returns.
    EXPECT_TRUE(got.empty()) << "never answered inside the call";
    h.runUntil([&] { return !got.empty(); }, 600);
    // The extra frames give a second, wrong status time to arrive. It would be added to got and
    // break the callers' comparison with a single status.
    h.frames(30);  // nothing more comes
    return got;
  }
  std::vector<EStatus> request(const Json& body) { return request(body.dump()); }

  engine::testing::Harness h;
  engine::FakeHost* host = nullptr;
  engine::FakeHttpTransport* http = nullptr;
  // Five seconds ahead of the server's time, so a rule that reads the wrong clock gives a
  // different result. Event intervals are measured against this clock, popup periods against the
  // time in the answer.
  int64_t now = kServerTime + 5000;
};

// The tick count in the name keeps folders of separate runs apart. The folder is created here, but
// the caller has to remove it.
std::string tempFolder(const char* tag) {
  auto path = std::filesystem::temp_directory_path() /
              ("rumo-trova-" + std::string(tag) + "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(path);
  return path.string();
}

TEST(TrovaSystem, FirstUseMakesAKeptClientWithItsLanguageAndTheActivity) {
  Process p;
  // Stored before the first trova() call, because the client reads its language when it is
  // created.
  p.prefs().set("isKorean", 0);
  TrovaSystem& t = p.trova();
  EXPECT_EQ(t.object().name(), "TrovaSystem");
  EXPECT_TRUE(p.world().isKept(&t.object()));
  EXPECT_TRUE(t.isFirst);
  // -1 means the version has not been asked for yet; GetVersion() fills it on first use.
  EXPECT_EQ(t._version, -1);
  EXPECT_EQ(t.REAL_SERVER, kServer);
  EXPECT_EQ(t.GetOS(), Trova::OS::EKind::Android);
  EXPECT_TRUE(t.GetAndroidObject()) << "the current activity";
  EXPECT_EQ(static_cast<int>(t.statusInfo.language), 0) << "the stored value as it stands";
  EXPECT_EQ(t.popupInfo.kind, Trova::Popup::EKind::No);
  EXPECT_EQ(&TrovaSystem::instance(), &t);
}

// Checks the order in which an answer is judged. The time and status_info come first, then active
// == -1 gives Pause, then an installed version below version_code gives Update, and only after
// that is the rest of the answer needed. A fault in a later part therefore matters only when
// neither Pause nor Update has ended the matter.
TEST(TrovaSystem, StatusDecisionTable) {
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    // Without a value the host answers getVersion with nothing, which is not the same as reporting
    // a low version.
    std::optional<int> installed;
    EStatus expected;
    // Replaces the edited JSON when it is not empty, or when httpStatus is not 200. In the HTTP
    // error row the body that goes out is therefore empty.
    std::string rawBody{};
    int httpStatus = 200;
  };
  // Turns each lambda into the std::function that Case holds, so the rows can be written as plain
  // aggregates.
  auto set = [](std::function<void(Json&)> f) { return f; };
  // The number rows sit just past the 32-bit range: 1 << 31 is 2147483648, one above the largest
  // int, and 1 << 32 would become a plausible 0 if it were simply cut to 32 bits. Both must be
  // refused, not wrapped.
  const Case cases[] = {
      {"go on", set([](Json&) {}), 5, EStatus::Success},
      {"any active but -1 goes on", set([](Json& a) { a["status_info"]["active"] = 0; }), 5,
       EStatus::Success},
      {"an older installed version updates", set([](Json&) {}), 4, EStatus::Update},
      {"pause before update", set([](Json& a) {
         // Both conditions hold here, since the installed 5 is also below 9. Pause has to win.
         a["status_info"]["active"] = -1;
         a["status_info"]["version_code"] = 9;
       }),
       5, EStatus::Pause},
      {"a pause needs nothing past status_info", set([](Json& a) {
         // These two removals would give Fail if the client read the whole answer before it looked
         // at active.
         a["status_info"]["active"] = -1;
         a.erase("youtube_info");
         a.erase("popup_list");
       }),
       5, EStatus::Pause},
      {"an update needs nothing past status_info", set([](Json& a) {
         // With 5 installed and 9 asked for, Update is decided before the missing more_info could
         // be noticed.
         a["status_info"]["version_code"] = 9;
         a.erase("more_info");
       }),
       5, EStatus::Update},
      {"an unknown installed version skips the update test",
       set([](Json& a) { a["status_info"]["version_code"] = 99; }), std::nullopt, EStatus::Success},
      // Malformed at each stage: a clean Fail.
      {"not JSON", set([](Json&) {}), 5, EStatus::Fail, "<html>busy</html>"},
      {"an array", set([](Json&) {}), 5, EStatus::Fail, "[1, 2]"},
      {"nested too deep", set([](Json&) {}), 5, EStatus::Fail,
       std::string(40, '[') + std::string(40, ']')},
      {"HTTP error", set([](Json&) {}), 5, EStatus::Fail, "", 500},
      {"time missing", set([](Json& a) { a.erase("time"); }), 5, EStatus::Fail},
      {"time as text", set([](Json& a) { a["time"] = "1700000000000"; }), 5, EStatus::Fail},
      {"time not whole", set([](Json& a) { a["time"] = 1.5; }), 5, EStatus::Fail},
      {"status_info an array", set([](Json& a) { a["status_info"] = Json::array(); }), 5,
       EStatus::Fail},
      {"version_code as text", set([](Json& a) { a["status_info"]["version_code"] = "5"; }), 5,
       EStatus::Fail},
      {"version_code beyond 32 bits",
       set([](Json& a) { a["status_info"]["version_code"] = int64_t(1) << 31; }), 5, EStatus::Fail},
      {"active missing", set([](Json& a) { a["status_info"].erase("active"); }), 5, EStatus::Fail},
      {"youtube_info missing", set([](Json& a) { a.erase("youtube_info"); }), 5, EStatus::Fail},
      {"more_info icon a number", set([](Json& a) { a["more_info"]["icon"] = 3; }), 5,
       EStatus::Fail},
      {"event_info missing", set([](Json& a) { a.erase("event_info"); }), 5, EStatus::Fail},
      {"an event without its button text", set([](Json& a) {
         // The broken event stands second, after a good one, so that the row also shows that no
         // half-filled event list remains.
         Json e = event("e", 1000, "d");
         e.erase("btn_text");
         a["event_info"] = Json::array({event("ok", 1, "d"), e});
       }),
       5, EStatus::Fail},
      {"an interval that is no number",
       set([](Json& a) { a["event_info"] = Json::array({event("e", "12x", "d")}); }), 5,
       EStatus::Fail},
      {"a fix_date that is no scalar",
       set([](Json& a) { a["event_info"] = Json::array({event("e", 1, Json::object())}); }), 5,
       EStatus::Fail},
      {"popup_period beyond 32 bits", set([](Json& a) { a["popup_period"] = int64_t(1) << 32; }), 5,
       EStatus::Fail},
      {"a popup whose view_order is text", set([](Json& a) {
         // The events of this answer are valid and are read before the popups, yet the checks
         // below expect no stored key for e1. The whole answer must be checked before anything is
         // written.
         Json bad = popup("com.a.b", 1);
         bad["view_order"] = "1";
         a["popup_list"] = Json::array({popup("com.a.c", 2), bad});
       }),
       5, EStatus::Fail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process p;
    // Overrides the 5 that the Process constructor set; it must happen before the client first
    // asks.
    if (c.installed)
      p.host->answer("getVersion", {*c.installed});
    else
      p.host->answer("getVersion", {});  // the host gives no value
    // What an earlier run stored, which a failure restores.
    p.prefs().set("youtubeInfoKind", 0);
    p.prefs().set("youtubeInfoUrl", "http://cdn.test/img/old.png");
    p.prefs().set("youtubeInfoKey", "https://video.test/old");
    p.prefs().set("moreInfoKind", 1);
    p.prefs().set("moreInfoIcon", "http://cdn.test/img/oldicon.png");
    p.prefs().set("moreInfoAction", "com.trova.old");
    TrovaSystem& t = p.trova();
    // A marker that no answer carries. If it is still 7 afterwards the answer was dropped, and if
    // it is kServerTime the answer was taken.
    t.statusInfo.serverTime = 7;
    Json a = answer();
    // Both lists are filled before the edit runs, so that an edit can replace or remove them.
    a["event_info"] = Json::array({event("e1", 1000, "d1")});
    // This popup is due, as it was never shown, but no reply is scripted for its picture. That is
    // why the good rows expect Success and not Popup.
    a["popup_list"] = Json::array({popup("com.trova.other", 1)});
    c.edit(a);
    // A row with its own body or its own HTTP status bypasses the edited JSON.
    std::vector<EStatus> got = c.rawBody.empty() && c.httpStatus == 200
                                   ? p.request(a)
                                   : p.request(c.rawBody, c.httpStatus);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.expected);

    // Pause and Update behave like Fail for the stored entries and the lists: the old preferences
    // stay and nothing is queued. They differ only in the server time and the network flag, which
    // are checked further down.
    const bool wentOn = c.expected == EStatus::Success;
    EXPECT_EQ(p.prefs().get("youtubeInfoUrl", ""),
              wentOn ? kThumbUrl : "http://cdn.test/img/old.png");
    EXPECT_EQ(p.prefs().get("moreInfoAction", ""), wentOn ? "com.trova.other" : "com.trova.old");
    EXPECT_EQ(p.prefs().has("affilate_reset_time_key_e1"), wentOn);
    EXPECT_EQ(p.prefs().has("popup_reset_time_info"), wentOn);
    EXPECT_EQ(t.eventInfoList.size(), wentOn ? 1u : 0u);
    EXPECT_EQ(t._popupInfoList.size(), wentOn ? 1u : 0u);
    if (c.expected == EStatus::Fail) {
      EXPECT_EQ(t.statusInfo.serverTime, 7) << "nothing of a broken answer is kept";
      EXPECT_FALSE(t._isNetwork);
      EXPECT_EQ(t.youtubeInfo.thumbUrl, "http://cdn.test/img/old.png");
      // The kinds are rebuilt from the numbers stored above: 0 comes back as Channel here, and 1
      // as App for moreInfo.
      EXPECT_EQ(t.youtubeInfo.kind, Trova::Youtube::EKind::Channel);
      EXPECT_EQ(t.moreInfo.action, "com.trova.old");
      EXPECT_EQ(t.moreInfo.kind, Trova::MoreApps::EKind::App);
    } else {
      // Reached for Pause and Update too, since the time is taken as soon as the first part of the
      // answer is found good.
      EXPECT_EQ(t.statusInfo.serverTime, kServerTime);
      EXPECT_TRUE(t._isNetwork);
    }
    if (!c.installed) {
      EXPECT_EQ(p.h.trace().count(
                    "log", {{"text", "installed version unknown: the update test is skipped"}}),
                1u);
    }
  }
}

TEST(TrovaSystem, OnlyLowerCaseKoreanIsKorean) {
  // The comparison is exact and case matters, so "Korean" falls to English just as "english" does.
  // Writing std::pair on the first element fixes the type for the other two.
  for (auto [text, expected] : {std::pair{"korean", Trova::Language::EKind::Korean},
                                {"Korean", Trova::Language::EKind::English},
                                {"english", Trova::Language::EKind::English}}) {
    Process p;
    Json a = answer();
    a["status_info"]["language"] = text;
    p.request(a);
    EXPECT_EQ(p.trova().statusInfo.language, expected) << text;
  }
}

// The counterpart of the Fail rows above: with no stored entry to fall back on, both kinds are No
// and no texture is given.
TEST(TrovaSystem, AFailOnADeviceThatNeverHadAnAnswerLeavesNoEntries) {
  Process p;
  std::vector<EStatus> got = p.request("", 503);
  ASSERT_EQ(got, std::vector<EStatus>{EStatus::Fail});
  TrovaSystem& t = p.trova();
  EXPECT_EQ(t.youtubeInfo.kind, Trova::Youtube::EKind::No);
  EXPECT_EQ(t.moreInfo.kind, Trova::MoreApps::EKind::No);
  EXPECT_EQ(t.GetTxture(TrovaSystem::ETextureKind::Youtube), nullptr);
  EXPECT_EQ(t.GetTxture(TrovaSystem::ETextureKind::More), nullptr);
  EXPECT_TRUE(t.isFirst) << "the menu clears it, not the client";
}

// An event is taken when its fix_date differs from the stored one, or when more than its interval
// has passed since it was last shown. A known event with no readable last show time is not taken.
TEST(TrovaSystem, EventRuleTable) {
  Process p;
  const int64_t now = p.now;
  // Stores the fix_date the device already knows for an event and, if given, the time it was last
  // shown. Both are text, as the client keeps them.
  auto stamp = [&](const std::string& key, const std::string& fixDate,
                   std::optional<std::string> last) {
    p.prefs().set("affilate_reset_time_key_" + key, fixDate);
    if (last) p.prefs().set("affilate_last_show_time_" + key, *last);
  };
  auto ms = [](int64_t v) { return std::to_string(v); };
  // Shown this very moment but with no stored fix_date, so the event counts as new. It is taken
  // despite the 60000 ms interval, and its old show time is removed.
  p.prefs().set("affilate_last_show_time_new", ms(now));
  stamp("changed", "d1", ms(now));
  // Exactly 60000 ms have passed, and the interval must be exceeded, so this one waits. The next
  // one, at 60001 ms, is taken. By the server's clock, 5000 ms behind, only 55001 ms would have
  // passed and it would wait too.
  stamp("exact", "d", ms(now - 60000));
  stamp("oneMore", "d", ms(now - 60001));
  stamp("neverShown", "d", std::nullopt);
  stamp("garbledLast", "d", "yesterday");
  // The interval arrives as the text "1000" and is read as a number: 1001 ms have passed, which is
  // more than 1000.
  stamp("textInterval", "d", ms(now - 1001));
  // Subtracting the smallest int64 from the current time would overflow. The difference has to
  // stop at 9223372036854775807, which is still more than the interval of 9223372036854775806, so
  // the event is taken.
  stamp("saturated", "d", "-9223372036854775808");
  // The answer sends the number 20240101 and the stored value is text. They must compare as equal,
  // otherwise the event would look new and be taken.
  stamp("numberFixDate", "20240101", std::nullopt);

  Json a = answer();
  a["event_info"] = Json::array({
      event("new", 60000, "d"),
      event("changed", 60000, "d2"),
      event("exact", 60000, "d"),
      event("oneMore", 60000, "d"),
      event("neverShown", 60000, "d"),
      event("garbledLast", 60000, "d"),
      event("textInterval", "1000", "d"),
      event("saturated", int64_t(9223372036854775806), "d"),
      event("numberFixDate", 0, 20240101),
  });
  ASSERT_EQ(p.request(a), std::vector<EStatus>{EStatus::Success});
  std::vector<std::string> taken;
  for (const auto& e : p.trova().eventInfoList) taken.push_back(e.tbl_key);
  // The taken events keep the order of the answer.
  EXPECT_EQ(taken,
            (std::vector<std::string>{"new", "changed", "oneMore", "textInterval", "saturated"}));
  EXPECT_FALSE(p.prefs().has("affilate_last_show_time_new")) << "a new event forgets its show";
  EXPECT_EQ(p.prefs().get("affilate_reset_time_key_new", ""), "d");
  EXPECT_EQ(p.prefs().get("affilate_reset_time_key_changed", ""), "d2");
  const auto& first = p.trova().eventInfoList.front();
  EXPECT_EQ(first.event_name, "event new");
  EXPECT_EQ(first.event_link, "https://event.test/new");
  EXPECT_EQ(first.img_url, "http://cdn.test/ev/new.png");
  EXPECT_EQ(first.btn_text, "go");
  EXPECT_EQ(first.interval, 60000);
}

// Each run shows the next popup in view order and starts over after the last. The position must
// live in the data folder, since nothing else is shared between the runs.
TEST(TrovaSystem, PopupsRotateByViewOrderOverSuccessiveProcesses) {
  std::string dir = tempFolder("rotation");
  Json a = answer();
  // Out of order on purpose. After the empty and own packages are dropped and the rest is sorted,
  // the list is one (1), three (3), five (5), so four runs give one, three, five and one again.
  a["popup_list"] =
      Json::array({popup("com.a.five", 5), popup("", 0), popup("com.trova.rumomain", 0),
                   popup("com.a.one", 1), popup("com.a.three", 3)});
  std::vector<std::string> chosen;
  for (int run = 0; run < 4; ++run) {
    // Built and destroyed inside the loop, so each round starts with a fresh client over the same
    // folder.
    Process p(dir);
    // No picture is served here, so no popup could be shown, yet the rotation still moves on with
    // each run.
    p.request(a);
    chosen.push_back(p.trova().popupInfo.action);
    EXPECT_EQ(p.trova()._popupInfoList.size(), 3u) << "empty and own packages are dropped";
  }
  EXPECT_EQ(chosen,
            (std::vector<std::string>{"com.a.one", "com.a.three", "com.a.five", "com.a.one"}));

  // A new list (its first entry's fix_date changed) starts again from the first entry.
  a["popup_list"][0]["fix_date"] = "p2";
  // The changed entry is com.a.five, first in the answer but last in view order, and its "p2" is
  // what gets stored. The stamp thus comes from the unsorted list.
  Process p(dir);
  // Says a popup was shown just now, which would hold the next one back for 24 hours if the new
  // list did not clear it.
  p.prefs().set("PopupTime", std::to_string(kServerTime));
  p.request(a);
  // Without the restart the rotation would have gone on to com.a.three.
  EXPECT_EQ(p.trova().popupInfo.action, "com.a.one");
  EXPECT_FALSE(p.prefs().has("PopupTime")) << "due at once";
  EXPECT_EQ(p.prefs().get("popup_reset_time_info", ""), "p2");
  std::filesystem::remove_all(dir);
}

// A popup is due once the server's time is at least one period past the stored PopupTime, unless
// that is "-1". Unlike an event's interval, the exact period is enough.
TEST(TrovaSystem, PopupPeriodTable) {
  struct Case {
    const char* name;
    std::optional<std::string> popupTime;
    bool pictureServed;
    EStatus expected;
  };
  // popup_period 24 in the answer counts hours, so this is 86400000 ms.
  const int64_t period = 24 * kHour;
  const Case cases[] = {
      {"never shown", std::nullopt, true, EStatus::Popup},
      {"one ms short of the period", std::to_string(kServerTime - period + 1), true,
       EStatus::Success},
      {"the period exactly", std::to_string(kServerTime - period), true, EStatus::Popup},
      {"never again", "-1", true, EStatus::Success},
      {"a garbled time counts as absent", "soon", true, EStatus::Popup},
      {"far in the past saturates", "-9223372036854775807", true, EStatus::Popup},
      {"due, but no picture", std::nullopt, false, EStatus::Success},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process p;
    // Equal to the fix_date that popup() gives by default. Otherwise the list would count as new,
    // PopupTime would be cleared and every row would be judged as never shown.
    p.prefs().set("popup_reset_time_info", "p1");
    if (c.popupTime) p.prefs().set("PopupTime", *c.popupTime);
    if (c.pictureServed) p.http->answer(std::string(kPopupFolder) + "notice.png", {200, png()});
    Json a = answer();
    a["popup_list"] = Json::array({popup("com.a.one", 1)});
    ASSERT_EQ(p.request(a), std::vector<EStatus>{c.expected});
    // The picture is fetched even when the popup is not due, so it is there on a later run.
    EXPECT_EQ(p.folder().exists("notice.png"), c.pictureServed);
  }

  // Once the menu has handled a status, later requests of the process go on.
  Process p;
  p.http->answer(std::string(kPopupFolder) + "notice.png", {200, png()});
  Json a = answer();
  a["popup_list"] = Json::array({popup("com.a.one", 1)});
  ASSERT_EQ(p.request(a), std::vector<EStatus>{EStatus::Popup});
  // Stands in for the menu, which clears the flag after it has handled a status. While it is true,
  // a due popup may still be answered with Popup.
  p.trova().isFirst = false;
  // Both the package and the fix_date are new, so this list would be due at once if the client
  // still looked at it.
  a["popup_list"] = Json::array({popup("com.a.two", 1, "p9")});
  EXPECT_EQ(p.request(a), std::vector<EStatus>{EStatus::Success});
  EXPECT_EQ(p.trova().popupInfo.action, "com.a.one") << "the first answer's popup stays";

  // No popup at all: nothing chosen, the picture skipped.
  Process none;
  EXPECT_EQ(none.request(answer()), std::vector<EStatus>{EStatus::Success});
  EXPECT_EQ(none.trova().popupInfo.kind, Trova::Popup::EKind::No);
}

// The name becomes a file name in the data folder, so it must be one plain component. It is the
// part after the last slash, from an http or https address in any letter case, with .png at its
// end or before a query.
TEST(TrovaSystem, ImgNameTable) {
  // A ".." in an earlier folder is dropped with the path, but one inside the name or its query
  // gives an empty result. The longest accepted name has 255 bytes: 251 letters plus ".png" pass,
  // while 252 make 256 and are refused. The row with a zero byte passes its length explicitly,
  // because a plain literal would end at that byte.
  const std::pair<std::string, std::string> cases[] = {
      {"http://cdn.test/dir/pic.png", "pic.png"},
      {"https://cdn.test/dir/pic.png?v=2", "pic.png?v=2"},
      {"HTTP://CDN.TEST/P.png", "P.png"},
      {"http://cdn.test/x/../pic.png", "pic.png"},
      {"http://cdn.test/dir/pic.jpg", ""},
      {"", ""},
      {"pic.png", ""},
      {"file:///data/pic.png", ""},
      {"ftp://cdn.test/pic.png", ""},
      {"javascript://x/pic.png", ""},
      {"http://cdn.test/pic.png/../../etc/passwd", ""},
      {"http://cdn.test/pic.png?x=..", ""},
      {"http://cdn.test/..png", ""},
      {"http://cdn.test/pic.png\\..\\x", ""},
      {"http://cdn.test/p\x01ic.png", ""},
      {std::string("http://cdn.test/pic.png\0x", 26), ""},
      {"http://cdn.test/pic.png.part", ""},
      {"http://cdn.test/" + std::string(251, 'a') + ".png", std::string(251, 'a') + ".png"},
      {"http://cdn.test/" + std::string(252, 'a') + ".png", ""},
  };
  // Some addresses hold control characters, so they are cleaned before they go into the failure
  // text.
  for (const auto& [url, name] : cases)
    EXPECT_EQ(TrovaSystem::GetImgName(url), name) << engine::sanitizeLogText(url);
}

TEST(TrovaSystem, PicturesAreStoredOnceUnderTheirNamesAndOnlyWhenTheyDecode) {
  Process p;
  // The three sizes in this test show where a texture came from: 3x2 from the thumb address, 2x2
  // from the stored notice and 9x9 from the notice's address, which must not be used.
  p.http->answer(kThumbUrl, {200, png(3, 2)});
  p.http->answer(kIconUrl, {200, "<html>not a picture</html>"});
  p.folder().writeAll("notice.png", png());  // a picture never refreshed under its name
  p.http->answer(std::string(kPopupFolder) + "notice.png", {200, png(9, 9)});
  Json a = answer();
  a["popup_list"] = Json::array({popup("com.a.one", 1)});
  ASSERT_EQ(p.request(a), std::vector<EStatus>{EStatus::Popup});

  std::vector<std::string> fetched;
  // Leaves out the status POST. The missing notice.png request shows that a stored picture is not
  // fetched again, though it still lets the popup be shown.
  for (const auto& r : p.http->requests())
    if (r.method == "GET") fetched.push_back(r.url);
  EXPECT_EQ(fetched, (std::vector<std::string>{kThumbUrl, kIconUrl}));
  EXPECT_TRUE(p.folder().exists("thumb.png"));
  EXPECT_FALSE(p.folder().exists("icon.png")) << "an undecodable picture is not kept";
  EXPECT_EQ(p.h.trace().count("log",
                              {{"text", "Download file : thumb.png // " + std::string(kThumbUrl)}}),
            1u);

  TrovaSystem& t = p.trova();
  auto thumb = t.GetTxture(TrovaSystem::ETextureKind::Youtube);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->width(), 3);
  EXPECT_EQ(thumb->height(), 2);
  // The first texture is still held here, so a new one cannot have got the same address by chance.
  EXPECT_NE(t.GetTxture(TrovaSystem::ETextureKind::Youtube), thumb) << "a new one per call";
  EXPECT_EQ(t.GetTxture(TrovaSystem::ETextureKind::More), nullptr);
  ASSERT_NE(t.GetTxture(TrovaSystem::ETextureKind::Popup), nullptr);
  EXPECT_EQ(t.GetTxture(TrovaSystem::ETextureKind::Popup)->width(), 2) << "the stored one";

  // A stored file that does not decode goes, so the next answer fetches it again.
  p.folder().writeAll("thumb.png", "garbage");
  // Returning null is not the only effect: the bad file is deleted as well. If it stayed, the rule
  // of never fetching an existing name would block the picture for good.
  EXPECT_EQ(t.GetTxture(TrovaSystem::ETextureKind::Youtube), nullptr);
  EXPECT_FALSE(p.folder().exists("thumb.png"));
}

// Checks which pairs of type and kind are reported, to which path and with which fields. The pairs
// without a path must send nothing.
TEST(TrovaSystem, LogRequestTable) {
  struct Case {
    Trova::Log::Type type;
    Trova::Log::Kind kind;
    const char* path;  // none: nothing is sent
    const char* packageField = "";
    const char* packageValue = "";
    const char* home = "";
    const char* popup = "";
  };
  using T = Trova::Log::Type;
  using K = Trova::Log::Kind;
  const Case cases[] = {
      {T::Show, K::Home, "/rpc/mobile/advertise/show", "popup_package", "pkg", "1", "0"},
      {T::Show, K::Popup, "/rpc/mobile/advertise/show", "popup_package", "pkg", "0", "1"},
      {T::Show, K::Youtube, nullptr},
      {T::Show, K::More, nullptr},
      {T::Click, K::Youtube, "/rpc/mobile/advertise/click", "click_package", "youtube", "1", "0"},
      {T::Click, K::More, "/rpc/mobile/advertise/click", "click_package", "pkg", "1", "0"},
      {T::Click, K::Popup, "/rpc/mobile/advertise/click", "click_package", "pkg", "0", "1"},
      {T::Click, K::Home, nullptr},
  };
  for (const Case& c : cases) {
    Process p;
    p.host->config().language = "english";
    p.trova().SetLog(c.type, c.kind, "pkg");
    // Frames are run in both cases: to let a request go out, and to let a wrong one show itself.
    p.h.frames(3);
    const auto& sent = p.http->requests();
    if (!c.path) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.path;
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].url, std::string(kServer) + c.path);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& f : sent[0].fields) fields.emplace_back(f.name, f.value);
    // Compared as an ordered list, so the order of the fields is checked too. Either home or popup
    // is "1", and clicks on Youtube and More count as home. A Youtube click sends "youtube" in
    // place of the package that was passed in.
    EXPECT_EQ(fields,
              (std::vector<std::pair<std::string, std::string>>{{"package", "com.trova.rumomain"},
                                                                {"country", "english"},
                                                                {"os", "android"},
                                                                {c.packageField, c.packageValue},
                                                                {"home", c.home},
                                                                {"list", "0"},
                                                                {"banner", "0"},
                                                                {"popup", c.popup}}));
  }

  Process p;
  p.trova().SetEventLog("spring", "click");
  p.h.frames(3);
  ASSERT_EQ(p.http->requests().size(), 1u);
  const auto& r = p.http->requests()[0];
  EXPECT_EQ(r.url, std::string(kServer) + "/rpc/mobile/advertise/event");
  std::vector<std::string> fields;
  for (const auto& f : r.fields) fields.push_back(f.name + "=" + f.value);
  EXPECT_EQ(fields, (std::vector<std::string>{"package=com.trova.rumomain", "country=korean",
                                              "os=android", "event_name=spring", "type=click"}));

  // The status request's own fields, in order.
  Process status;
  status.request(answer());
  // The status request comes first; requests for pictures follow it in the same list.
  const auto& first = status.http->requests().front();
  EXPECT_EQ(first.url, kStatusUrl);
  fields.clear();
  for (const auto& f : first.fields) fields.push_back(f.name + "=" + f.value);
  EXPECT_EQ(fields, (std::vector<std::string>{"package_name=com.trova.rumomain", "os=android",
                                              "language=korean"}));
}

// A package name or address that fails its check is dropped before the host is called, so each of
// the two bad calls leaves no entry. The refused package is still logged.
TEST(TrovaSystem, HostPagesCheckWhatTheServerSent) {
  Process p;
  TrovaSystem& t = p.trova();
  t.MoveApp("com.trova.other");
  t.MoveApp("com.trova.other; rm -rf /");
  t.MoveYoutube("https://video.test/v");
  t.MoveYoutube("javascript:alert(1)");
  t.OpenWebView("http://page.test/");
  t.MoveCompany("ignored");
  std::vector<std::string> calls;
  // Leaves out the calls that fetch and prepare the host object, so only the page calls are
  // compared.
  for (const auto& c : p.host->calls())
    if (c.method != "getInstance" && c.method != "Init") calls.push_back(c.method);
  EXPECT_EQ(calls, (std::vector<std::string>{"sendMoreApp", "showYoutube", "openWebView",
                                             "showCompanyPage"}));
  EXPECT_EQ(p.h.trace().count("log", {{"text",
                                       "Move App (Package Name) : com.trova.other; rm "
                                       "-rf /"}}),
            1u);
}

TEST(TrovaSystem, VersionsAndTheMakersOtherMembers) {
  Process p;
  TrovaSystem& t = p.trova();
  EXPECT_EQ(t.GetVersion(), 5);
  // The host now reports 8, but the first 5 was kept, so a changed answer has no effect.
  p.host->answer("getVersion", {8});
  EXPECT_EQ(t.GetVersion(), 5) << "asked once";
  t._os = Trova::OS::EKind::Window;
  // The system is tested before the kept version, so the fixed 9999 comes back although 5 is
  // already stored.
  EXPECT_EQ(t.GetVersion(), 9999);
  EXPECT_EQ(t.GetCountry(), "window");

  EXPECT_FALSE(t.isKorean());
  t.statusInfo.language = Trova::Language::EKind::Korean;
  // 7 is no known language and falls to English, which is stored as 2. Korean was set just before
  // so that the change can be seen.
  t.ChangeLanguage(7);
  EXPECT_EQ(t.statusInfo.language, Trova::Language::EKind::English);
  EXPECT_EQ(p.prefs().get("isKorean", 0), 2);
  t.ChangeLanguage(0);
  EXPECT_TRUE(t.isKorean());
  EXPECT_EQ(TrovaSystem::GetDesignSize(), engine::Vec2(1280.f, 720.f));
  EXPECT_FALSE(t.GetIsInstall("com.trova.other"));

  std::vector<int> list{1, 2, 3, 4, 5};
  // The resulting order is random, so only the contents can be checked: sorted again, nothing may
  // be lost or doubled.
  TrovaSystem::Shuffle(list);
  std::vector<int> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5}));
  std::vector<int> one{7};
  TrovaSystem::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{7});
}

// Accepts an optional minus and then digits alone, over the whole int64 range. One past the
// maximum gives no value instead of a wrapped or clamped one, and blanks, a plus sign or trailing
// letters are refused.
TEST(TrovaStatusAnswer, DecimalText) {
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"0", 0},
      {"0042", 42},
      {"-12", -12},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5x", std::nullopt},
  };
  for (const auto& [text, value] : cases)
    EXPECT_EQ(Trova::TrovaStatusAnswer::parseDecimal(text), value) << text;
}

// --- against a real server on loopback -----------------------------------------------------

class TrovaLoopbackTest : public ::testing::Test {
 protected:
  TrovaLoopbackTest() {
    auto& http = p.world().service<engine::Http>();
    // From here requests no longer go through the fake, so these tests read them from server and
    // not from p.http.
    http.useNetwork();
    // Has to be set before the first trova() call, because the client takes its server address
    // from the settings when it is created.
    p.world().service<AppSettings>().serviceServer = server.baseUrl();
  }
  // Frames until the request ends; real time passes for the sockets.
  std::vector<EStatus> request(double maxSeconds = 10.0) {
    // Waits by wall-clock time, since sockets need real time and not just frames. maxSeconds must
    // be longer than the client's own time-out, or the wait ends with no status.
    std::vector<EStatus> got;
    p.trova().GetSystemInfo([&got](EStatus s) { got.push_back(s); });
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (got.empty() && std::chrono::steady_clock::now() < until) {
      p.h.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    p.h.frames(10);
    return got;
  }
  // Declared before p, so it is destroyed after it: the client is gone before its server stops.
  FakeServiceServer server;
  Process p;
};

TEST_F(TrovaLoopbackTest, AHangingServerGivesFailAfterTheTimeOut) {
  server.answer("/rpc/mobile/other/main/init/v2/", {.hang = true});
  TrovaSystem& t = p.trova();
  EXPECT_EQ(t.requestOptions.connectTimeout, 10.f);
  EXPECT_EQ(t.requestOptions.totalTimeout, 20.f);
  // With the full 20 seconds the 10-second wait in request() would give up first and return an
  // empty list.
  t.requestOptions.totalTimeout = 0.3f;  // the same rule, quicker
  EXPECT_EQ(request(), std::vector<EStatus>{EStatus::Fail});
  // A timed-out request is not sent a second time.
  ASSERT_EQ(server.requestCount(), 1u);
  auto r = server.requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(
      r.fields,
      (std::vector<std::pair<std::string, std::string>>{
          {"package_name", "com.trova.rumomain"}, {"os", "android"}, {"language", "korean"}}));
}

// A picture that cannot be kept must not spoil the request: the next one is still fetched and the
// status stays Success.
TEST_F(TrovaLoopbackTest, AnOversizedPictureIsRefusedAndTheStatusStillComes) {
  Json a = answer();
  a["youtube_info"]["img"] = server.baseUrl() + "/img/big.png";
  a["more_info"]["icon"] = server.baseUrl() + "/img/small.png";
  server.answer("/rpc/mobile/other/main/init/v2/", {200, a.dump()});
  // 9 * 1024 * 1024 is 9437184 bytes.
  server.answer("/img/big.png", {200, std::string(9 * 1024 * 1024, 'x'), "image/png"});
  server.answer("/img/small.png", {200, png(), "image/png"});
  EXPECT_EQ(request(), std::vector<EStatus>{EStatus::Success});
  EXPECT_FALSE(p.folder().exists("big.png"));
  EXPECT_TRUE(p.folder().exists("small.png"));
  std::vector<std::string> paths;
  for (const auto& r : server.requests()) paths.push_back(r.method + " " + r.path);
  // The order shows that pictures are fetched after the status answer, first the youtube_info one
  // and then the more_info one.
  EXPECT_EQ(paths, (std::vector<std::string>{"POST /rpc/mobile/other/main/init/v2/",
                                             "GET /img/big.png", "GET /img/small.png"}));
}

}  // namespace
