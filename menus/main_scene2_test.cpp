// The alternate menu on the resources' scene "MainScene2": the first visit's title, the back
// key's stack, and the download queue against a scripted content server (order, toggling a
// game out, the Wi-Fi advice declined, a failed transfer).

#include "menus/main_scene2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/load_bundles.h"
#include "core/my_alert.h"
#include "core/my_progress.h"
#include "core/my_string.h"
#include "engine/files/data_folder.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/image.h"
#include "menus/fixture_packs.h"
#include "menus/main_scene_fixture.h"

namespace {

// The fixture's constructor hands this address to util.downUrl. kFolder below is the same address
// plus "aos_new/", the prefix that served packs and expected requests share, so the two constants
// must change together.
constexpr const char* kContent = "http://content.test/";
constexpr const char* kFolder = "http://content.test/aos_new/";
constexpr const char* kTitle = "Canvas/pannel/Category";
constexpr const char* kScreen = "Canvas/pannel/GameMenu/GameMenu(Clone)/";

using Back = MainScene2::BackKeyType;

class MainScene2Test : public MainSceneFixture {
 protected:
  // The content address and the Wi-Fi answer are in place before a test loads a scene. A test that
  // wants another answer gives it before opening the menu, as the declined advice does with false.
  MainScene2Test() {
    util.downUrl = kContent;
    host->answer("isWifiConnected", {true});
  }
  // Looks the menu up afresh at every call and gives null while the scene has none, which is why
  // the waits below test menu2() before reading its touch flag.
  MainScene2* menu2() {
    engine::SceneObject* o = h.find("MainScene2");
    return o ? o->getComponent<MainScene2>() : nullptr;
  }
  // The first visit of the process: the title once it takes taps.
  void openTitle() {
    world().loadScene("MainScene2");
    h.frame();
    // A failed ASSERT in a helper leaves the helper alone, not the test that called it, so the
    // test would carry on with a menu that takes no taps yet.
    ASSERT_TRUE(h.runUntil([&] { return menu2() && menu2()->_isTouchEnabled; }, 60 * 5));
  }
  // A later visit: the category screen of `subject`, taking taps.
  void openCategory(int subject) {
    // isStart is static and outlives a scene, so it is cleared by hand to skip the title. Both it
    // and the subject must be set before loadScene, since the menu opens on what they say.
    MainScene2::isStart = false;
    util.gameSubject = subject;
    world().loadScene("MainScene2");
    h.frame();
    ASSERT_TRUE(h.runUntil([&] { return menu2() && menu2()->_isTouchEnabled; }, 60 * 3));
  }
  // With subject 1 and game 0 this gives "Canvas/pannel/GameMenu/GameMenu(Clone)/1/Menu/0". The
  // subject is read at the call, so a path built before the category changes points at the old
  // screen.
  std::string game(int i) {
    return std::string(kScreen) + std::to_string(util.gameSubject) + "/Menu/" + std::to_string(i);
  }
  std::string key(int i) { return util.getGameName(util.gameSubject, i); }
  void tapGame(int i) { tap(game(i) + "/game"); }
  // A bar carries the game's key as its name while it waits and gets "_start" appended once its
  // download runs. Trying both names finds the bar in either state, so null means the game is not
  // in the queue.
  engine::SceneObject* bar(int i) {
    engine::SceneObject* b = at(game(i) + "/" + key(i));
    return b ? b : at(game(i) + "/" + key(i) + "_start");
  }
  bool running(int i) { return at(game(i) + "/" + key(i) + "_start") != nullptr; }
  bool stored(const std::string& file) {
    return world().service<engine::DataFolder>().exists(file);
  }
  // Call it after openCategory, because key(i) depends on the current subject. The delay holds the
  // answer back, which gives a test time to tap other games while this one is still downloading.
  void servePack(int i, double delay) {
    engine::FakeHttpAnswer a;
    a.body = fixture_packs::fixturePack(key(i), world().service<engine::ui::Fonts>());
    a.delay = delay;
    http()->answer(std::string(kFolder) + LoadBundles::packNameOf(key(i)), a);
  }
  // The content addresses asked for, in order.
  std::vector<std::string> fetched() {
    std::vector<std::string> urls;
    // Requests outside the content folder are left out, so the list can be compared whole with the
    // packs a test expects.
    for (const auto& e : h.trace().find("http"))
      if (e["url"].get<std::string>().starts_with(kFolder)) urls.push_back(e["url"]);
    return urls;
  }
  std::string url(int i) { return std::string(kFolder) + LoadBundles::packNameOf(key(i)); }
  // Counts what the trace has recorded, so an alert that has since been closed still counts. Tests
  // that raise the same alert again must compare with the earlier number.
  size_t alerts(const char* text) { return count("alert", {{"text", text}}); }
  // Keeps overwriting the result while walking the children, so with several alerts the last
  // sibling wins; null means that none is open.
  MyAlert* lastAlert() {
    MyAlert* last = nullptr;
    for (const auto& child : at("CanvasTop/topPannel")->children())
      if (auto* a = child->getComponent<MyAlert>()) last = a;
    return last;
  }
  // Needs a non-empty stack. The title leaves NONE at the bottom, and screens and alerts are
  // pushed above it.
  Back top() { return menu2()->_backKeyTypeList.back(); }
};

TEST_F(MainScene2Test, FirstVisitOpensTheTitleAfterTheLogo) {
  openTitle();
  EXPECT_TRUE(shown(kTitle));
  EXPECT_FALSE(at("Canvas/pannel/Logo"));
  EXPECT_FALSE(at("CanvasTop/topPannel/blind")) << "the first visit's blind is gone";
  EXPECT_EQ(count("sound", {{"clip", "snd_logo"}}), 1u);
  // The logo's second, the blind's second in and its half second out.
  EXPECT_NEAR(h.world().time().time(), 2.5, 0.1);
}

TEST_F(MainScene2Test, BackKeyWalksTheStack) {
  openTitle();
  MainScene2* m = menu2();
  ASSERT_EQ(m->_backKeyTypeList, std::vector<Back>{Back::NONE});

  // On the title: the quit alert; a second press answers No.
  h.back();
  h.frame();
  EXPECT_EQ(alerts(MyString::MSG_Finish), 1u);
  EXPECT_EQ(top(), Back::FINISH_ALERT);
  EXPECT_FALSE(m->_isTouchEnabled);
  h.back();
  h.frames(2);
  EXPECT_FALSE(lastAlert());
  EXPECT_EQ(m->_backKeyTypeList, std::vector<Back>{Back::NONE});
  EXPECT_TRUE(m->_isTouchEnabled);
  EXPECT_FALSE(world().service<engine::Host>().quitRequested());

  // A category, and back to the title by the key.
  tap(std::string(kTitle) + "/job");
  ASSERT_TRUE(h.runUntil([&] { return m->_isTouchEnabled; }, 60 * 3));
  EXPECT_EQ(util.gameSubject, 1);
  EXPECT_FALSE(shown(kTitle));
  EXPECT_TRUE(at(game(0)));
  EXPECT_EQ(m->_spineList.size(), 8u);
  EXPECT_EQ(top(), Back::CATEGORY);
  // The key turns touches off at once and they return when the title is ready, so the test first
  // checks the flag is down and then waits for it to rise.
  h.back();
  h.frame();
  EXPECT_FALSE(m->_isTouchEnabled);
  ASSERT_TRUE(h.runUntil([&] { return m->_isTouchEnabled; }, 60 * 3));
  EXPECT_TRUE(shown(kTitle));
  EXPECT_FALSE(at(game(0)));
  EXPECT_EQ(m->_backKeyTypeList, std::vector<Back>{Back::NONE});

  // The option panel closes by the key.
  tap(std::string(kTitle) + "/option");
  h.frame();
  EXPECT_TRUE(shown("Canvas/pannel/Option"));
  EXPECT_EQ(top(), Back::OPTION);
  h.back();
  h.frames(2);
  EXPECT_FALSE(at("Canvas/pannel/Option"));
  EXPECT_EQ(m->_backKeyTypeList, std::vector<Back>{Back::NONE});

  // The quit alert's Yes ends the app.
  h.back();
  h.frame();
  ASSERT_TRUE(lastAlert());
  lastAlert()->onClickLeftBtn();
  EXPECT_TRUE(world().service<engine::Host>().quitRequested());
}

TEST_F(MainScene2Test, OptionRowsCallTheHostAndFlipTheSound) {
  openTitle();
  tap(std::string(kTitle) + "/option");
  // The rows are tapped after the "interrupt" object has left the panel; a tap sent earlier would
  // not be a fair test of the row.
  ASSERT_TRUE(h.runUntil([&] { return !at("Canvas/pannel/Option/Layer/interrupt"); }, 60));
  const std::string bg = "Canvas/pannel/Option/Layer/Bg/";
  struct Row {
    const char* name;
    const char* call;
  };
  for (Row row : {Row{"board", "showWebView"}, Row{"mail", "sendMail"},
                  Row{"question", "showWebView"}, Row{"parent", "showWebView"}}) {
    SCOPED_TRACE(row.name);
    // Three of the four rows make the same showWebView call, so a fixed total would not show which
    // tap worked. Each row is held to exactly one call more than before its own tap.
    size_t before = count("host", {{"call", row.call}});
    tap(bg + row.name);
    EXPECT_EQ(count("host", {{"call", row.call}}), before + 1);
  }
  EXPECT_TRUE(shown(bg + "sound/btn_on"));
  tap(bg + "sound");
  EXPECT_FALSE(util.isSoundEnabled);
  EXPECT_TRUE(shown(bg + "sound/btn_off"));
  EXPECT_FALSE(shown(bg + "sound/btn_on"));
  tap(bg + "close");
  h.frame();
  EXPECT_FALSE(at("Canvas/pannel/Option"));
  EXPECT_EQ(menu2()->_backKeyTypeList, std::vector<Back>{Back::NONE});
}

TEST_F(MainScene2Test, TheCrossPromotionPictureComesFromItsStoredPack) {
  auto& folder = world().service<engine::DataFolder>();
  // The pack has to be in the data folder, and schemeInfo has to name it, before the title opens.
  // Its file name "promo" is the imgName given below, and the picture sits in its "scheme"
  // template.
  ASSERT_TRUE(folder.writeAll(
      "promo", fixture_packs::buildPack(
                   "promo", {{"a.json", R"({"sprites": {"promo_icon": {"size": [90, 70]}},
                                   "templates": {"scheme": {"components": [
                                     {"SpriteRenderer": {"sprite": "promo_icon"}}]}}})"}},
                   world().service<engine::ui::Fonts>())));
  util.schemeInfo = {{"imgName", "promo"}, {"packageName", "com.example.promo"}};
  openTitle();
  ASSERT_TRUE(h.runUntil([&] { return util.schemeBundle != nullptr; }, 60));
  h.frames(2);
  auto* image = at(std::string(kTitle) + "/scheme")->getComponent<engine::ui::Image>();
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->name(), "promo_icon");
  tap(std::string(kTitle) + "/scheme");
  auto calls = h.trace().find("host", {{"call", "goPlayStore"}});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["args"][0], "com.example.promo");
}

TEST_F(MainScene2Test, QueueFetchesInTheOrderTappedAndATappedOutGameIsNotFetched) {
  openCategory(1);  // Job: no shared pack
  // Half a second of delay keeps game 0 downloading while the rest are tapped. The queue is then
  // 0, 2, 1, 3; tapping 2 out leaves 0, 1, 3, and tapping 0 out leaves 1, 3.
  for (int i : {0, 1, 2, 3}) servePack(i, 0.5);
  tapGame(0);
  tapGame(2);
  tapGame(1);
  tapGame(3);
  h.frames(2);
  EXPECT_TRUE(running(0));
  // Game 2 is queued, not running: tapped again, its bar goes and it is never fetched.
  tapGame(2);
  h.frames(2);
  EXPECT_FALSE(bar(2));
  EXPECT_TRUE(running(0)) << "the running download goes on";
  // Tapping the running one stops it; the next in the queue starts.
  tapGame(0);
  h.frames(2);
  EXPECT_FALSE(bar(0));
  EXPECT_TRUE(running(1));
  ASSERT_TRUE(h.runUntil([&] { return !bar(1) && !bar(3); }, 60 * 10));
  // Game 0 is in the list although it was stopped, because its request had already gone out; its
  // pack must still not be stored. Game 2 left the queue before its turn, so it has no request at
  // all.
  EXPECT_EQ(fetched(), (std::vector<std::string>{url(0), url(1), url(3)}));
  EXPECT_FALSE(stored(LoadBundles::packNameOf(key(0))));
  EXPECT_TRUE(stored(LoadBundles::packNameOf(key(1))));
  EXPECT_TRUE(stored(LoadBundles::packNameOf(key(3))));
  EXPECT_FALSE(stored(LoadBundles::packNameOf(key(2))));
  EXPECT_FALSE(shown(game(1) + "/game/down"));
  EXPECT_TRUE(shown(game(2) + "/game/down"));
  h.frames(10);
  EXPECT_TRUE(menu2()->_isBackKeyEnabled);

  // A ready game tapped while another downloads: the alert, and nothing starts.
  servePack(4, 1.0);
  tapGame(4);
  h.frames(2);
  tapGame(1);
  h.frames(2);
  EXPECT_EQ(alerts(MyString::MSG_Down_Check), 1u);
  EXPECT_EQ(top(), Back::DOWN_CHECK);
  EXPECT_FALSE(menu2()->_isTouchEnabled);
  ASSERT_TRUE(lastAlert());
  lastAlert()->onClickLeftBtn();
  h.frames(2);
  EXPECT_EQ(top(), Back::CATEGORY);
  EXPECT_TRUE(menu2()->_isTouchEnabled);
  EXPECT_TRUE(running(4));
  ASSERT_TRUE(h.runUntil([&] { return !bar(4); }, 60 * 5));
  // The earlier tap on game 1 was refused, not postponed: the end of the download must not launch
  // it.
  EXPECT_NE(world().sceneName(), "GameScene");

  // A stored game with nothing queued loads and opens the host.
  h.frames(10);
  tapGame(1);
  ASSERT_TRUE(h.runUntil([&] { return world().sceneName() == "GameScene"; }, 60 * 10));
}

TEST_F(MainScene2Test, ATouchedCharacterAndItsPartnerPlayOnce) {
  openCategory(2);  // Repair: "2" then "3"
  MainScene2* m = menu2();
  ASSERT_EQ(m->_spineList.size(), 8u);
  // The list holds the characters of one copy of the band followed by those of the other. With 8
  // entries a partner is 4 places away, so 1 goes with 5.
  engine::SceneObject* first = m->_spineList[1].get();
  engine::SceneObject* partner = m->_spineList[5].get();
  // Adds up the positions from the character to its third ancestor, with the direct parent's
  // scaled by 100, to get a point in the panel, then turns that into a tap position. It is worked
  // out at each touch because the band keeps moving.
  auto touch = [&](engine::SceneObject* spine) {
    // The band moves about 3 units a frame: well inside the touch radius.
    engine::Vec3 p = spine->localPosition() + spine->parent()->localPosition() * 100.f +
                     spine->parent()->parent()->localPosition() +
                     spine->parent()->parent()->parent()->localPosition();
    h.tap(engine::Input::worldToDesign(at("Canvas/pannel")->transformPoint({p.x, p.y})));
  };
  touch(first);
  EXPECT_EQ(first->name(), "animation");
  EXPECT_EQ(partner->name(), "animation");
  // A neighbour in the same copy must stay idle. The pair shares one sound, so the count below is
  // 1 although two characters play.
  EXPECT_NE(m->_spineList[0]->name(), "animation");
  EXPECT_EQ(count("sound", {{"clip", "category_touch_1"}}), 1u);
  auto* skeleton = first->getComponent<engine::SkeletonAnimation>();
  EXPECT_TRUE(skeleton->isPlaying(2, "2"));
  touch(first);  // still playing: nothing more
  EXPECT_EQ(count("sound", {{"clip", "category_touch_1"}}), 1u);
  ASSERT_TRUE(h.runUntil([&] { return skeleton->isPlaying(3, "3"); }, 120));
  // The object's name is the playing flag: it stays "animation" through tracks 2 and 3 and turns
  // "normal" when the idle loop on track 1 starts again.
  ASSERT_TRUE(h.runUntil([&] { return first->name() == "normal"; }, 120));
  EXPECT_TRUE(skeleton->isPlaying(1, "1"));
}

TEST_F(MainScene2Test, DeclinedWifiAdviceTakesEveryBarAway) {
  host->answer("isWifiConnected", {false});
  openCategory(1);
  tapGame(0);
  h.frames(2);
  EXPECT_EQ(alerts(MyString::MSG_Down_Wifi), 1u);
  // Games queued while the advice is open.
  menu2()->goGame(1);
  menu2()->goGame(2);
  ASSERT_TRUE(bar(0) && bar(1) && bar(2));
  h.back();  // the advice's other answer
  h.frames(2);
  EXPECT_FALSE(bar(0));
  EXPECT_FALSE(bar(1));
  EXPECT_FALSE(bar(2));
  EXPECT_TRUE(menu2()->_progressObjList.empty());
  // No request may go out before the advice is answered, so declining leaves nothing to cancel.
  EXPECT_TRUE(fetched().empty());
  EXPECT_EQ(top(), Back::CATEGORY);
}

TEST_F(MainScene2Test, AFailedDownloadLeavesNoFileAndItsBarUntilTapped) {
  openCategory(1);
  // Alerts add up over the rounds, so each round waits for the total to pass the failures already
  // seen. In the third round, for example, it waits for a count above 2.
  size_t failures = 0;
  for (const fixture_packs::NetworkFault& c : fixture_packs::networkFaults()) {
    SCOPED_TRACE(c.name);
    http()->answer(url(0), c.answer);
    tapGame(0);
    ASSERT_TRUE(h.runUntil([&] { return alerts(MyString::MSG_Network_Fail) > failures; }, 60 * 40));
    ++failures;
    EXPECT_FALSE(stored(LoadBundles::packNameOf(key(0))));
    EXPECT_EQ(top(), Back::NETWORK_ERROR);
    // This alert ignores the back key, unlike the quit alert and the Wi-Fi advice, so it must
    // still be there for the button press below.
    h.back();  // does nothing
    h.frame();
    ASSERT_TRUE(lastAlert());
    lastAlert()->onClickLeftBtn();
    h.frames(2);
    EXPECT_TRUE(running(0)) << "the failed bar stays at the head";
    EXPECT_FALSE(menu2()->_isBackKeyEnabled);
    // Besides checking the way out of a failure, this empties the queue for the next round, whose
    // tap on the same game must add it again rather than remove it.
    tapGame(0);  // out of the queue
    h.frames(2);
    EXPECT_FALSE(bar(0));
    EXPECT_TRUE(menu2()->_isBackKeyEnabled);
    EXPECT_TRUE(shown(game(0) + "/game/down"));
  }
}

}  // namespace
