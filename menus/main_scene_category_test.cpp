// The category screen on the resources' scene "MainScene": its layout and badges, the
// characters' touches, the download of a game's packs from a scripted content server (progress,
// the Wi-Fi advice, every network fault) and the launch of a stored game.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/my_alert.h"
#include "core/my_button.h"
#include "core/my_progress.h"
#include "core/my_string.h"
#include "engine/files/data_folder.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/rect_transform.h"
#include "menus/fixture_packs.h"
#include "menus/main_scene_fixture.h"

namespace fs = std::filesystem;

namespace {

// The fake transport answers by full address, so every pack a test serves must sit under this
// base, which the constructor also hands to Util as the download address.
constexpr const char* kContent = "http://content.test/";
constexpr const char* kMenuBg = "CanvasCategory/Panel/Ui/Menu Bg/";

using fixture_packs::buildPack;
using fixture_packs::fixturePack;

class CategoryTest : public MainSceneFixture {
 protected:
  // Util is a process-wide singleton, so downUrl is set afresh for each test. Wi-Fi answers true
  // by default to keep the advice alert out of tests that don't ask for it.
  CategoryTest() {
    util.downUrl = kContent;
    host->answer("isWifiConnected", {true});
    engine::FakeHttpAnswer a;
    a.body = answer().dump();
    http()->answer(kStatusUrl, a);
  }
  // The subject is set before the scene loads because the menu builds its buttons from it. An
  // ASSERT in a helper leaves only the helper, so after a failed open the calling test still runs
  // on.
  void open(int subject) {
    util.gameSubject = subject;
    openMenuLater();
    ASSERT_TRUE(h.runUntil([&] { return shown("CanvasCategory") && !blindShown(); }, 240));
  }
  const engine::ui::Fonts& fonts() { return world().service<engine::ui::Fonts>(); }
  static std::string game(int i) { return std::string(kMenuBg) + "Game " + std::to_string(i); }
  // The game's name is also the name of its progress bar object, and DownResources appends
  // "_start" to it once the download begins.
  std::string key(int i) { return util.getGameName(util.gameSubject, i); }
  bool badge(int i) { return shown(game(i) + "/down"); }
  // The "aos/" folder must match the one DownResources adds to downUrl.
  void serve(const std::string& file, engine::FakeHttpAnswer a) {
    http()->answer(std::string(kContent) + "aos/" + file, std::move(a));
  }
  // Cuts the pack into at most four chunks so that the bar has steps to show. With 10 bytes the
  // step is 10 / 4 + 1 = 3 and the chunks hold 3, 3, 3 and 1 bytes. The + 1 keeps the step above
  // zero for bodies under four bytes, where the loop would otherwise never end.
  void servePack(const std::string& file, const std::string& bytes) {
    engine::FakeHttpAnswer a;
    for (size_t at = 0; at < bytes.size(); at += bytes.size() / 4 + 1)
      a.chunks.push_back(bytes.substr(at, bytes.size() / 4 + 1));
    serve(file, a);
  }
  bool stored(const std::string& file) {
    return world().service<engine::DataFolder>().exists(file);
  }
  // Finds the bar only after the download has begun; until then it bears the plain key and this
  // returns null.
  engine::SceneObject* bar(int i) { return at(game(i) + "/" + key(i) + "_start"); }
  // Gives -1 when there is no started bar or it has no fill, so that "no bar" can't be mistaken
  // for 0 %.
  float percent(int i) {
    engine::SceneObject* b = bar(i);
    engine::SceneObject* fill = b ? b->findChild("progress") : nullptr;
    auto* p = fill ? fill->getComponent<MyProgress>() : nullptr;
    return p ? p->getPercentage() : -1.f;
  }
  // Counts every such alert traced so far, closed ones included, so tests compare against a
  // running total.
  size_t alerts(const char* text) { return count("alert", {{"text", text}}); }
  // The newest alert's button.
  void answerAlert() {
    engine::SceneObject* panel = at("CanvasTop/Panel");
    MyAlert* last = nullptr;
    // Each match overwrites the one before, so the last alert among the panel's children wins.
    for (const auto& child : panel->children())
      if (auto* a = child->getComponent<MyAlert>()) last = a;
    ASSERT_TRUE(last);
    // Calls the button's handler directly, so nothing lying over the alert can swallow the answer.
    last->onClickLeftBtn();
  }
  // True only when both buttons react; a false result may mean that just one of them is off.
  bool topBarEnabled() {
    auto* back = at("CanvasTop/Panel/Category/back")->getComponent<MyButton>();
    auto* cont = at("CanvasTop/Panel/Category/continue")->getComponent<MyButton>();
    return back->interactable() && cont->interactable();
  }
  // Frames until the download of game i is over; the bar's percentages on the way.
  std::vector<float> download(int i) {
    std::vector<float> seen;
    tap(game(i));
    // Records a percentage only when it changes: 0, 0, 25, 25, 50 is kept as 0, 25, 50.
    h.runUntil([&] {
      float p = percent(i);
      if (p >= 0 && (seen.empty() || seen.back() != p)) seen.push_back(p);
      // Both names must be gone. The bar is called by its key while it waits and by key + "_start"
      // while it runs, so testing one name alone would end the wait too early.
      return !at(game(i) + "/" + key(i)) && !bar(i);
    });
    // FinishDownload removes the bar first and frees the top bar a further 0.1 seconds later;
    // these frames let that second step happen before the caller checks it.
    h.frames(12);
    return seen;
  }
};

TEST_F(CategoryTest, ButtonsFillTwoRowsOfFiveAndBadgesFollowThePacks) {
  struct Row {
    int subject;
    int games;
  };
  // The second row is opened in the same world, so it also shows that a reload leaves no buttons
  // of the first subject behind. Its subject 2 stays current for the rest of the test.
  for (Row row : {Row{1, 8}, Row{2, 10}}) {
    SCOPED_TRACE(row.subject);
    open(row.subject);
    const float xs[] = {122, 316, 511, 707, 902};
    for (int i = 0; i < row.games; ++i) {
      engine::SceneObject* button = at(game(i));
      ASSERT_TRUE(button) << i;
      // Game 7, for example, falls in column 7 % 5 = 2 of the lower row, at x 511 and y 102.
      engine::Vec2 p = button->getComponent<engine::ui::RectTransform>()->anchoredPosition();
      EXPECT_FLOAT_EQ(p.x, xs[i % 5]) << i;
      EXPECT_FLOAT_EQ(p.y, i < 5 ? 228.f : 102.f) << i;
      EXPECT_TRUE(badge(i)) << "nothing is stored yet";
    }
    // Indexes start at 0, so this is the first index past the last game.
    EXPECT_FALSE(at(game(row.games)));
  }

  // A stored Repair game without its shared pack keeps its badge; with it, the badge goes.
  auto& folder = world().service<engine::DataFolder>();
  // One byte is enough here: the badge depends on the files being present, not on their opening as
  // packs.
  ASSERT_TRUE(folder.writeAll("repairrumo", "x"));
  menu()->ChangeGameMenu();
  EXPECT_TRUE(badge(0));
  ASSERT_TRUE(folder.writeAll("repair_common", "x"));
  menu()->ChangeGameMenu();
  EXPECT_FALSE(badge(0));
  // The shared pack alone doesn't clear a badge; game 1 still lacks its own pack.
  EXPECT_TRUE(badge(1));

  // A rebuild replaces the screen and its characters.
  menu()->MakeCategoryUi(2);
  h.frame();
  size_t uis = 0;
  // Counted by hand because a lookup by path gives a single object and would hide a leftover
  // screen.
  for (const auto& child : at("CanvasCategory/Panel")->children()) uis += child->name() == "Ui";
  EXPECT_EQ(uis, 1u);
  // A rebuild that appended to the old list would give twelve.
  EXPECT_EQ(menu()->_spineList.size(), 6u);
  EXPECT_FALSE(badge(0));
}

TEST_F(CategoryTest, TouchedCharacterAndItsTwinPlayOnceWithTheSound) {
  open(2);  // Repair: "2" then "3"
  MainScene* m = menu();
  ASSERT_EQ(m->_spineList.size(), 6u);
  engine::SceneObject* first = m->_spineList[1].get();
  // The list holds the three characters and then their twins, so the twin of entry 1 stands three
  // places on, at 4.
  engine::SceneObject* twin = m->_spineList[4].get();
  auto touch = [&](engine::SceneObject* spine) {
    // The sum of both local positions gives the character's place within the panel, which
    // transformPoint takes to the world and worldToDesign to tap coordinates.
    engine::Vec3 p = spine->localPosition() + spine->parent()->localPosition();
    engine::SceneObject* panel = at("CanvasCategory/Panel");
    h.tap(engine::Input::worldToDesign(panel->transformPoint({p.x + 100.f, p.y})));
  };
  touch(first);
  // The object's name doubles as its state: "animation" while it plays, "normal" once it may be
  // touched again.
  EXPECT_EQ(first->name(), "animation");
  EXPECT_EQ(twin->name(), "animation");
  EXPECT_NE(m->_spineList[0]->name(), "animation");
  EXPECT_EQ(count("sound", {{"clip", "category_touch_1"}}), 1u);
  auto* skeleton = first->getComponent<engine::SkeletonAnimation>();
  EXPECT_TRUE(skeleton->isPlaying(2, "2"));
  touch(first);  // playing: only the spark
  EXPECT_EQ(count("sound", {{"clip", "category_touch_1"}}), 1u);
  ASSERT_TRUE(h.runUntil([&] { return skeleton->isPlaying(3, "3"); }, 120));
  // Only after the name is back to "normal" does a new touch count, so the test waits for it
  // before the last one.
  ASSERT_TRUE(h.runUntil([&] { return first->name() == "normal"; }, 120));
  EXPECT_TRUE(skeleton->isPlaying(1, "1"));
  touch(first);
  EXPECT_EQ(count("sound", {{"clip", "category_touch_1"}}), 2u);
}

TEST_F(CategoryTest, DownloadFillsTheBarByPackThenTheGameStarts) {
  // Repair: the game's pack to 50 %, the shared pack to 100 %.
  open(2);
  servePack("repairrumo", fixturePack("RepairRumo", fonts()));
  servePack("repair_common",
            buildPack("repair_common", {{"a.json", R"({"sprites": {"shared": {}}})"}}, fonts()));
  std::vector<float> seen = download(0);
  ASSERT_FALSE(seen.empty());
  EXPECT_FLOAT_EQ(seen.front(), 0.f);
  // With two packs each fills half the bar, so the end of the first must show as exactly 50.
  EXPECT_NE(std::find(seen.begin(), seen.end(), 50.f), seen.end());
  // The full bar can be seen because FinishDownload keeps it for 0.1 seconds after the last pack.
  EXPECT_FLOAT_EQ(seen.back(), 100.f);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_TRUE(stored("repairrumo") && stored("repair_common"));
  EXPECT_FALSE(badge(0));
  EXPECT_TRUE(topBarEnabled());

  // Stored now: a tap loads it behind the shield and opens the host.
  tap(game(0));
  EXPECT_TRUE(blindShown());
  ASSERT_TRUE(h.runUntil([&] { return world().sceneName() == "GameScene"; }, 600));
}

TEST_F(CategoryTest, ASinglePackFillsTheWholeBar) {
  open(1);  // Job: no shared pack
  servePack("jobpolice", fixturePack("JobPolice", fonts()));
  std::vector<float> seen = download(0);
  ASSERT_FALSE(seen.empty());
  EXPECT_FLOAT_EQ(seen.front(), 0.f);
  EXPECT_FLOAT_EQ(seen.back(), 100.f);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FALSE(badge(0));
}

TEST_F(CategoryTest, EveryNetworkFaultGivesOneAlertAndNoFileAndARetryWorks) {
  open(1);
  size_t failures = 0;
  for (const fixture_packs::NetworkFault& c : fixture_packs::networkFaults()) {
    SCOPED_TRACE(c.name);
    serve("jobpolice", c.answer);
    tap(game(0));
    // Waits for one more alert than before, then runs on for 30 frames so that a second alert for
    // the same fault would break the exact count below.
    ASSERT_TRUE(h.runUntil([&] { return alerts(MyString::MSG_Network_Fail) > failures; }, 60 * 40));
    h.frames(30);
    EXPECT_EQ(alerts(MyString::MSG_Network_Fail), ++failures);
    answerAlert();
    h.frames(30);
    EXPECT_FALSE(stored("jobpolice"));
    EXPECT_FALSE(at(game(0) + "/JobPolice_start"));
    EXPECT_TRUE(badge(0));
    EXPECT_TRUE(topBarEnabled());
  }
  // The retry runs in the same scene after all the faults, so any bar or key they left behind
  // would show here.
  servePack("jobpolice", fixturePack("JobPolice", fonts()));
  download(0);
  EXPECT_TRUE(stored("jobpolice"));
  EXPECT_FALSE(badge(0));
  EXPECT_EQ(alerts(MyString::MSG_Network_Fail), failures);
}

// The same faults from a real server on loopback, through the real client.
TEST_F(CategoryTest, LoopbackServerFaultsGiveOneAlertEachAndARetrySucceeds) {
  open(1);
  const std::string pack = fixturePack("JobPolice", fonts());
  // Atomic because the test writes it while the handler reads it on the server's thread.
  std::atomic<int> mode{0};
  httplib::Server server;
  server.Get("/aos/jobpolice", [&](const httplib::Request&, httplib::Response& res) {
    switch (mode.load()) {
      case 0:
        res.status = 404;
        res.set_content("missing", "text/plain");
        break;
      case 1:
        res.status = 500;
        res.set_content("broken", "text/plain");
        break;
      case 2:  // the connection drops after a part of the promised length
        // Promises the whole length but writes half of it at offset 0; the next call comes with a
        // larger offset and returns false, which breaks off the response.
        res.set_content_provider(pack.size(), "application/zip",
                                 [&](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset > 0) return false;
                                   sink.write(pack.data(), pack.size() / 2);
                                   return true;
                                 });
        break;
      default:
        res.set_content(pack, "application/zip");
    }
  });
  // One request per connection, so a connection dropped in one round can't be reused in the next.
  server.set_keep_alive_max_count(1);
  // Binding before the thread starts makes the port known here, and any free port will do.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Switched only after the menu is open, because its status request is still answered by the
  // scripted transport.
  util.downUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
  world().service<engine::Http>().useNetwork();

  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(m);
    mode = m;
    tap(game(0));
    ASSERT_TRUE(
        h.runUntil([&] { return alerts(MyString::MSG_Network_Fail) == size_t(m + 1); }, 60 * 60));
    answerAlert();
    h.frames(30);
    EXPECT_FALSE(stored("jobpolice"));
    EXPECT_TRUE(badge(0));
    EXPECT_TRUE(topBarEnabled());
  }
  mode = 3;
  tap(game(0));
  EXPECT_TRUE(h.runUntil([&] { return stored("jobpolice") && !badge(0); }, 60 * 60));
  EXPECT_EQ(alerts(MyString::MSG_Network_Fail), 3u);
  // Must come before join, since the thread stays in listen_after_bind until the server stops.
  server.stop();
  thread.join();
}

TEST_F(CategoryTest, WifiAdviceOncePerProcessAndTheTopBarWaitsForTheLastDownload) {
  host->answer("isWifiConnected", {false});
  open(1);
  engine::FakeHttpAnswer slow;
  slow.body = fixturePack("JobPolice", fonts());
  slow.delay = 1.0;
  serve("jobpolice", slow);
  engine::FakeHttpAnswer slower = slow;
  // The transfer itself succeeds, but the body doesn't open as a pack, which also ends as a
  // network failure.
  slower.body = "broken";
  slower.delay = 2.0;
  serve("jobfiretruck", slower);

  tap(game(0));
  h.frames(3);
  EXPECT_EQ(alerts(MyString::MSG_Down_Wifi), 1u);
  // The bar exists but has no "_start" yet, as DownResources hasn't run, so percent finds nothing.
  EXPECT_FLOAT_EQ(percent(0), -1.f) << "the bar waits, unnamed, at 0 %";
  EXPECT_TRUE(at(game(0) + "/JobPolice"));
  EXPECT_EQ(count("http", {{"url", std::string(kContent) + "aos/jobpolice"}}), 0u);
  answerAlert();
  h.frames(3);
  EXPECT_FALSE(topBarEnabled());
  tap(game(1));
  h.frames(3);
  EXPECT_EQ(alerts(MyString::MSG_Down_Wifi), 1u) << "asked once per process";
  ASSERT_TRUE(h.runUntil([&] { return stored("jobpolice"); }, 240));
  h.frames(20);
  // FinishDownload frees the top bar only when no bar is left in the list, and the second game's
  // is still there.
  EXPECT_FALSE(topBarEnabled()) << "the second download still runs";
  ASSERT_TRUE(h.runUntil([&] { return alerts(MyString::MSG_Network_Fail) == 1; }, 240));
  h.frames(20);
  EXPECT_TRUE(topBarEnabled());
  EXPECT_FALSE(badge(0));
  EXPECT_TRUE(badge(1));
}

TEST_F(CategoryTest, AFailedLoadAlertsAndGivesTheBadgeBack) {
  open(1);
  auto& folder = world().service<engine::DataFolder>();
  // The file exists, so the badge goes and the tap tries to load it instead of downloading.
  ASSERT_TRUE(folder.writeAll("jobpolice", "not a pack"));
  menu()->ChangeGameMenu();
  ASSERT_FALSE(badge(0));
  tap(game(0));
  EXPECT_TRUE(blindShown()) << "the shield takes every touch while the packs load";
  ASSERT_TRUE(h.runUntil([&] { return alerts(MyString::MSG_Load_Fail) == 1; }, 600));
  EXPECT_FALSE(blindShown());
  EXPECT_FALSE(badge(0)) << "until the alert is answered";
  answerAlert();
  h.frames(2);
  EXPECT_TRUE(badge(0));
}

}  // namespace
