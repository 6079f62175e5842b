// The menu's answers to the server status, against a service server on loopback: event banners
// one after another, the notice popup, the update alert, the service check, and a failed first
// request that leaves the notices to the next answer.

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/fake_service_server.h"
#include "core/my_alert.h"
#include "core/my_button.h"
#include "core/trova_system.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "menus/main_scene.h"
#include "menus/main_scene_fixture.h"

namespace {

using engine::Json;
using Trova::TrovaSystem;

// The PNG writer may hand over its output in several pieces, so each one is appended to the string
// passed as context.
void append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

std::string png(int w, int h) {
  // Four bytes per pixel, all 180, alpha included: 300 by 200 pixels take 240000 bytes.
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 180);
  std::string out;
  // The last argument is the length of a row in bytes, 300 * 4 = 1200 for a 300 pixel wide
  // picture.
  stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

constexpr const char* kStatusPath = "/rpc/mobile/other/main/init/v2/";
constexpr const char* kPopupPath = "CanvasTop/Panel/Popup(Clone)";
// Five seconds ahead of the server's time, so a stored stamp tells which clock it came from:
// 1700000005000 is the device, 1700000000000 the server.
constexpr int64_t kDeviceNow = MainSceneFixture::kServerTime + 5000;

class MainSceneStatusTest : public MainSceneFixture {
 protected:
  // The base constructor has already set a scripted address; this replaces it with the loopback
  // server's, and must do so before the menu opens and sends its request.
  MainSceneStatusTest() {
    world().service<engine::Http>().useNetwork();
    world().service<AppSettings>().serviceServer = server.baseUrl();
    TrovaSystem::instance().deviceClock = [] { return kDeviceNow; };
  }

  // The key runs through the event's name, picture and button text, so a test can tell from the
  // popup which event it sees.
  Json event(const std::string& key, const std::string& link) {
    return {{"tbl_key", key},
            {"event_name", "event " + key},
            {"interval", 0},
            {"event_link", link},
            {"img_url", server.baseUrl() + "/ev/" + key + ".png"},
            {"btn_text", "go " + key},
            {"fix_date", "f1"}};
  }
  // The pictures are served with every status, whether or not it names them; their paths must
  // match those built in event() and in the notice tests.
  void serve(const Json& status, int code = 200) {
    server.answer(kStatusPath, {code, status.dump()});
    for (const char* key : {"a", "b"})
      server.answer(std::string("/ev/") + key + ".png", {200, png(300, 200), "image/png"});
    server.answer("/pop/notice.png", {200, png(320, 180), "image/png"});
  }

  // Frames until `pred` holds; real time passes for the sockets (at most `seconds` of it).
  bool until(const std::function<bool()>& pred, double seconds = 10.0) {
    // The deadline is in real time because the sockets are: a limit in frames could run out before
    // the server has answered.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
      // Checked only after `pred` has failed, so the condition is tried at least once even with no
      // time left.
      if (std::chrono::steady_clock::now() > end) return false;
      h.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The open popup once its buttons take taps.
  engine::SceneObject* readyPopup() {
    // Looked up again on each frame, because the popup may not exist yet. OpenPopup enables the
    // buttons at the end of the grow animation, so an enabled button means the popup can be
    // tapped. Null after a timeout.
    engine::SceneObject* popup = nullptr;
    bool ok = until([&] {
      popup = at(kPopupPath);
      auto* go = popup ? popup->find("Layer/gobtn")->getComponent<MyButton>() : nullptr;
      return go && go->enabled();
    });
    return ok ? popup : nullptr;
  }
  size_t popups() {
    size_t n = 0;
    // All popups share one name and a path lookup gives only one of them, so they are counted
    // among the panel's children.
    for (const auto& child : at("CanvasTop/Panel")->children())
      if (child->name() == "Popup(Clone)") ++n;
    return n;
  }
  // Has no null checks: call it only while a popup is open.
  std::string popupText(const char* path) {
    auto* text = at(std::string(kPopupPath) + "/Layer/" + path)->getComponent<engine::ui::Text>();
    return text->text;
  }
  // Flattens each request's fields into one string such as "x=1;y=2;", so tests can search it
  // without knowing the field names.
  std::vector<std::string> requests(const std::string& path) {
    std::vector<std::string> bodies;
    for (const auto& r : server.requests())
      if (r.path == path) {
        std::string fields;
        for (const auto& [k, v] : r.fields) fields += k + "=" + v + ";";
        bodies.push_back(fields);
      }
    return bodies;
  }
  // BuildScreen is what gives the title its listener, so this tells whether the screen was built;
  // exactly one also rules out a second setup.
  bool titleSetUp() { return listeners(title("Rescue")) == 1; }

  FakeServiceServer server;
};

TEST_F(MainSceneStatusTest, TwoBannersOneAfterTheOtherThenTheTitle) {
  Json status = answer();
  // Two events are needed to show that the second waits until the first is closed.
  status["event_info"] = {event("a", "https://event.test/a"), event("b", "https://event.test/b")};
  serve(status);
  openMenu();

  engine::SceneObject* popup = readyPopup();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popups(), 1u) << "one banner at a time";
  EXPECT_EQ(popupText("gobtn/confirm"), "go a");
  EXPECT_EQ(popupText("title"), "");
  auto* picture = popup->find("Layer/bg")->getComponent<engine::ui::RawImage>();
  ASSERT_TRUE(picture->texture);
  // The size must be that of the served PNG, which proves that setNativeSize ran on the downloaded
  // picture.
  EXPECT_EQ(picture->rectTransform().size(), (engine::Vec2{300.f, 200.f})) << "native size";
  EXPECT_EQ(prefs().get("affilate_last_show_time_a", ""), std::to_string(kDeviceNow));
  // ShowEventBanner writes the stamp, and it isn't called for b until a's popup is closed.
  EXPECT_FALSE(prefs().has("affilate_last_show_time_b")) << "not asked for yet";
  EXPECT_EQ(popup->find("Layer/close")->getComponent<MyButton>()->clickSound,
            MyButton::ClickSound::NONE);
  // The title must still wait here, as CTrovaService builds the screen only after the last banner.
  EXPECT_FALSE(titleSetUp());

  tap(std::string(kPopupPath) + "/Layer/close");
  EXPECT_EQ(popups(), 0u);
  // The next popup has the same path, so the count of zero above is what shows that this one is
  // new.
  popup = readyPopup();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popupText("gobtn/confirm"), "go b");
  EXPECT_EQ(prefs().get("affilate_last_show_time_b", ""), std::to_string(kDeviceNow));
  EXPECT_FALSE(titleSetUp());

  tap(std::string(kPopupPath) + "/Layer/gobtn");
  EXPECT_EQ(host->opened(), std::vector<std::string>{"https://event.test/b"});
  ASSERT_TRUE(until([&] { return titleSetUp(); }));
  EXPECT_EQ(popups(), 0u);
  EXPECT_FALSE(TrovaSystem::instance().isFirst);
  // Three entries: a shown, b shown and b clicked. Closing a sends none.
  ASSERT_TRUE(until([&] { return requests("/rpc/mobile/advertise/event").size() == 3; }));
  auto logs = requests("/rpc/mobile/advertise/event");
  // Each word is searched for in all the entries, since nothing here fixes the order in which they
  // reach the server.
  for (const char* want : {"event a", "show", "event b", "click"}) {
    bool found = false;
    for (const auto& l : logs) found = found || l.find(want) != std::string::npos;
    EXPECT_TRUE(found) << want;
  }
}

TEST_F(MainSceneStatusTest, ABannerThenTheNoticePopupThenTheScreen) {
  Json status = answer();
  status["event_info"] = {event("a", "https://event.test/a")};
  status["popup_list"] = {{{"package", "com.trova.other"},
                           {"img_url", server.baseUrl() + "/pop/"},
                           {"img", "notice.png"},
                           {"img_text", "새 앱"},
                           {"view_order", 1},
                           {"fix_date", "p1"}}};
  serve(status);
  openMenu();

  ASSERT_TRUE(readyPopup());
  EXPECT_EQ(popupText("gobtn/confirm"), "go a");
  tap(std::string(kPopupPath) + "/Layer/close");
  // Banner and notice share a path, so the title text is what tells them apart. The at() check
  // comes first because popupText needs an open popup.
  ASSERT_TRUE(until([&] { return at(kPopupPath) && popupText("title") == "새 앱"; }));
  engine::SceneObject* notice = readyPopup();
  ASSERT_TRUE(notice);
  EXPECT_EQ(popupText("gobtn/confirm"), "앱스토어 가기");
  EXPECT_TRUE(notice->find("Layer/bg")->getComponent<engine::ui::RawImage>()->texture);
  // The notice is stamped with the server's time, not with the device clock five seconds ahead.
  EXPECT_EQ(prefs().get("PopupTime", ""), std::to_string(kServerTime));
  EXPECT_EQ(count("log", {{"text", "Trova.Network.EStatus.Popup"}}), 1u);
  EXPECT_FALSE(titleSetUp()) << "the screen waits for the popup";

  tap(std::string(kPopupPath) + "/Layer/gobtn");
  // Expects the store page to be the host's latest call, so nothing else may be called on the host
  // after it.
  EXPECT_EQ(host->calls().back().method, "showAppPage");
  EXPECT_EQ(std::get<std::string>(host->calls().back().args.at(0)), "com.trova.other");
  EXPECT_EQ(popups(), 0u);
  // Needs no wait: the button's handler builds the screen itself.
  EXPECT_TRUE(titleSetUp());
  // The click entry goes over the network and so needs real time to arrive.
  ASSERT_TRUE(until([&] { return requests("/rpc/mobile/advertise/click").size() == 1; }));
  EXPECT_NE(requests("/rpc/mobile/advertise/click")[0].find("com.trova.other"), std::string::npos);
}

// One status that ends the app: what the server says, and what the alert and the host must then
// show.
struct QuitCase {
  const char* name;
  // The fixture's host reports version 5, so 9 calls for an update and 5 does not.
  int versionCode;
  int active;
  const char* message;
  bool storePage;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QuitCase. Without it, failures would print the raw bytes of the struct.
void PrintTo(const QuitCase& c, std::ostream* os) {
  *os << c.name;
}

class MainSceneQuitTest : public MainSceneStatusTest,
                          public ::testing::WithParamInterface<QuitCase> {};

TEST_P(MainSceneQuitTest, TheAlertEndsTheAppWithoutAScreenOrBanners) {
  const QuitCase& c = GetParam();
  Json status = answer();
  status["status_info"] = {
      {"language", "korean"}, {"version_code", c.versionCode}, {"active", c.active}};
  // An event is offered on purpose; without one, the check for no banner would prove nothing.
  status["event_info"] = {event("a", "https://event.test/a")};
  serve(status);
  openMenu();
  ASSERT_TRUE(until([&] { return count("alert") == 1; }));
  EXPECT_EQ(h.trace().find("alert")[0]["text"], c.message);
  EXPECT_EQ(h.trace().find("alert")[0]["left"], "확인");
  EXPECT_EQ(popups(), 0u) << "no banner";
  // Gives a late screen or a premature quit half a second to show itself before the checks.
  h.seconds(0.5);
  EXPECT_FALSE(titleSetUp());
  EXPECT_FALSE(world().service<engine::Host>().quitRequested());

  tap("CanvasTop/Panel/Alert(Clone)/Bg/left_btn");
  EXPECT_TRUE(world().service<engine::Host>().quitRequested());
  // Goes through all the host's calls, because quit follows the store page and the page is
  // therefore not the last call.
  bool store = false;
  for (const auto& call : host->calls())
    store = store || (call.method == "showAppPage" &&
                      std::get<std::string>(call.args.at(0)) == "com.trova.rumomain");
  EXPECT_EQ(store, c.storePage);
  EXPECT_EQ(count("host", {{"call", "quit"}}), 1u);
}

// The case names become part of the test names, so they must hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, MainSceneQuitTest,
                         ::testing::Values(QuitCase{"update", 9, 1,
                                                    "새로운 버전이 나왔습니다.\n업데이트해주세요.",
                                                    true},
                                           QuitCase{"pause", 5, -1, "서버 점검 중입니다.", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSceneStatusTest, AFailedFirstRequestLeavesTheBannersToTheNextAnswer) {
  // A server error counts as Fail, which builds the screen but leaves isFirst set.
  server.answer(kStatusPath, {500, "down"});
  openMenu();
  ASSERT_TRUE(until([&] { return titleSetUp(); })) << "a failure sets up the title";
  EXPECT_TRUE(TrovaSystem::instance().isFirst);

  // Back from a game: this answer is the first that came through.
  Json status = answer();
  // Not a web address, so the button must close the banner without opening anything.
  status["event_info"] = {event("a", "javascript:alert(1)")};
  serve(status);
  // With a subject chosen, the screen to build is the category screen and not the title.
  util.gameSubject = 4;
  openMenu();
  // The blind stays fully opaque until the screen is built, which here waits for the banner.
  EXPECT_FLOAT_EQ(blindAlpha(), 1.f);
  ASSERT_TRUE(readyPopup()) << "the banner over the black blind";
  tap(std::string(kPopupPath) + "/Layer/gobtn");
  EXPECT_TRUE(host->opened().empty()) << "only web addresses open";
  // A refused link still closes the banner, so the wait ends and the screen follows.
  ASSERT_TRUE(until([&] { return shown("CanvasCategory") && !blindShown(); }));
  EXPECT_FALSE(TrovaSystem::instance().isFirst);
}

}  // namespace
