// The main menu on the resources' scene "MainScene": the first visit's logo and title, a later
// visit's black start and category screen, returns to the title, the auto-play switch and the
// option panel. The service server answers from a script here; main_scene_status_test.cpp
// plays its answers against a real server on loopback.

#include "menus/main_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "core/my_panel.h"
#include "engine/render/camera.h"
#include "menus/main_scene_fixture.h"

namespace {

// Unit of the time tolerances: the menu is stepped in frames, so an event can be seen a frame or
// two away from its due time.
constexpr double kFrame = 1.0 / 60;
// Listed in gameSubject order, as the taps below confirm: "Job" gives 1 and "Repair" gives 2.
const char* const kWords[] = {"Rescue", "Job", "Repair", "Popular", "Habit", "Color"};

class MainSceneTest : public MainSceneFixture {
 protected:
  // Call it before the menu opens: a later visit asks for the status at once, and the script must
  // already hold the reply.
  void answerStatus(double delay = 0) {
    engine::FakeHttpAnswer a;
    a.body = answer().dump();
    a.delay = delay;
    http()->answer(kStatusUrl, a);
  }
  // A later visit to the category screen of `subject`, uncovered.
  void laterVisit(int subject) {
    // Set before the scene opens, because the scene picks its first screen from it. A failed
    // ASSERT below leaves only this helper, so the calling test would still run on.
    util.gameSubject = subject;
    answerStatus();
    openMenuLater();
    // Both conditions count: the canvas is already shown for about a second under the black blind.
    ASSERT_TRUE(h.runUntil([&] { return shown("CanvasCategory") && !blindShown(); }, 240));
  }
  double distance(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_F(MainSceneTest, FirstVisitShowsTheLogoThenTheTitleAndTakesTapsOnlyAfterTheStatus) {
  answerStatus(1.0);  // the answer comes a second after the request
  openMenu();
  double t0 = timeOf("scene", {{"name", "MainScene"}});
  EXPECT_TRUE(shown("CanvasMain/Panel/Logo"));
  EXPECT_NEAR(timeOf("sound", {{"clip", "snd_logo"}}), t0, kFrame);
  EXPECT_NEAR(timeOf("bgm", {{"clip", "bgm_main"}}), t0, kFrame);
  EXPECT_NEAR(timeOf("http", {{"url", kShowUrl}}), t0, kFrame) << "the opening is reported at once";
  EXPECT_FALSE(world().service<engine::Input>().multiTouch());
  EXPECT_FALSE(shown("CanvasMain/Panel/Category"));
  EXPECT_EQ(MainScene::eCurrentType, MainScene::SCREEN::MAIN);
  EXPECT_FALSE(MainScene::isStartApp);

  ASSERT_TRUE(h.runUntil([&] { return shown("CanvasMain/Panel/Category"); }, 240));
  double titleAt = world().time().time();
  EXPECT_NEAR(titleAt - t0, 3.0, 2 * kFrame) << "under the blind, 3 s after the load";
  EXPECT_FLOAT_EQ(blindAlpha(), 1.f);
  EXPECT_EQ(at("CanvasMain/Panel/Logo"), nullptr) << "the logo goes at full black";

  ASSERT_TRUE(h.runUntil([&] { return count("http", {{"url", kStatusUrl}}) == 1; }, 120));
  // Three seconds to the title under full black plus one to uncover it give the 4 s, so the status
  // request waits until the blind is gone. With the scripted delay its answer lands near 5 s.
  EXPECT_NEAR(world().time().time() - t0, 4.0, 2 * kFrame);
  EXPECT_FALSE(blindShown());

  // The answer is still on its way: nothing on the title takes a tap.
  for (const char* word : kWords) EXPECT_EQ(listeners(title(word)), 0u) << word;
  EXPECT_EQ(listeners("CanvasMain/Panel/Service/option"), 0u);
  tap(title("Repair"));
  tap("CanvasMain/Panel/Service/option");
  h.frames(5);
  EXPECT_FALSE(blindShown());
  EXPECT_FALSE(shown("CanvasTop/Panel/Main/OptionLayer"));

  // Waits for the listener rather than for the answer, as the listener is what lets a tap through.
  // Exactly one is expected per word, since a second would handle each tap twice.
  ASSERT_TRUE(h.runUntil([&] { return listeners(title("Repair")) == 1; }, 120));
  for (const char* word : kWords) EXPECT_EQ(listeners(title(word)), 1u) << word;
  h.back();
  h.frames(2);
  EXPECT_EQ(world().sceneName(), "MainScene") << "the back key does nothing";
  EXPECT_FALSE(world().service<engine::Host>().quitRequested());

  tap(title("Repair"));
  EXPECT_EQ(util.gameSubject, 2);
  EXPECT_TRUE(blindShown());
  EXPECT_TRUE(h.find("CanvasCategory/Panel/Ui")) << "built while still hidden";
  // The blind takes a second to close and another to open. The extra 0.05 s puts these checks just
  // past full black, when the canvases have been swapped but _isSpineTouchEnabled is still held
  // false.
  h.seconds(1.05);
  EXPECT_FALSE(shown("CanvasMain"));
  EXPECT_TRUE(shown("CanvasCategory"));
  EXPECT_TRUE(shown("CanvasTop/Panel/Category"));
  EXPECT_FALSE(menu()->_isSpineTouchEnabled);
  h.seconds(1.0);
  EXPECT_FALSE(blindShown());
  EXPECT_TRUE(menu()->_isSpineTouchEnabled);
}

TEST_F(MainSceneTest, LaterVisitIsBlackUntilTheCategoryScreenIsUncovered) {
  util.gameSubject = 3;
  answerStatus(0.5);
  openMenuLater();
  double t0 = timeOf("scene", {{"name", "MainScene"}});
  EXPECT_TRUE(blindShown());
  EXPECT_FLOAT_EQ(blindAlpha(), 1.f) << "black from the first frame";
  EXPECT_EQ(MainScene::eCurrentType, MainScene::SCREEN::CATEGORY);
  EXPECT_NEAR(timeOf("http", {{"url", kStatusUrl}}), t0, kFrame) << "asked at once";
  EXPECT_EQ(at("CanvasMain/Panel/Logo"), nullptr);
  EXPECT_EQ(count("sound", {{"clip", "snd_logo"}}), 0u);

  // The half second below is measured from the answer, not from the load, so the scripted delay
  // does not enter into it. Both ends are read on polled frames, which the three-frame tolerance
  // absorbs.
  ASSERT_TRUE(h.runUntil([&] { return count("http_done", {{"url", kStatusUrl}}) == 1; }, 120));
  double answered = world().time().time();
  ASSERT_TRUE(h.runUntil([&] { return shown("CanvasCategory"); }, 120));
  EXPECT_NEAR(world().time().time() - answered, 0.5, 3 * kFrame);
  EXPECT_FLOAT_EQ(blindAlpha(), 1.f);
  EXPECT_FALSE(shown("CanvasMain"));
  EXPECT_TRUE(shown("CanvasTop/Panel/Category"));
  EXPECT_TRUE(h.find("CanvasCategory/Panel/Ui"));
  double uncovering = world().time().time();
  ASSERT_TRUE(h.runUntil([&] { return !blindShown(); }, 120));
  EXPECT_NEAR(world().time().time() - uncovering, 1.0, 2 * kFrame);
  for (const char* word : kWords) EXPECT_EQ(listeners(title(word)), 0u) << "no title set up";
}

TEST_F(MainSceneTest, ReturnsToTheTitleKeepOneListenerEachAndStartEveryJumpFromHome) {
  laterVisit(0);
  std::map<std::string, engine::Vec3> home;
  // Recorded before any return to the title: no word has been set up or has jumped yet, so these
  // are the resting places.
  for (const char* word : kWords) home[word] = at(title(word))->localPosition();

  // Three rounds, because each tap leaves the words displaced in mid-jump. A return that started
  // the jumps from there would miss home, and one that added its listeners again would count more
  // than one.
  for (int round = 0; round < 3; ++round) {
    tap("CanvasTop/Panel/Category/back");
    ASSERT_TRUE(h.runUntil([&] { return shown("CanvasMain"); }, 120)) << round;
    for (const char* word : kWords) {
      EXPECT_LT(distance(at(title(word))->localPosition(), home[word]), 0.5) << word << round;
      EXPECT_EQ(listeners(title(word)), 1u) << word << round;
    }
    EXPECT_EQ(listeners("CanvasMain/Panel/Service/option"), 1u) << round;
    EXPECT_FALSE(shown("CanvasCategory"));
    EXPECT_FALSE(shown("CanvasTop/Panel/Category"));
    ASSERT_TRUE(h.runUntil([&] { return !blindShown(); }, 120));
    h.seconds(0.5);
    // Caught mid-jump: the tap stops every loop where it stands.
    EXPECT_GT(distance(at(title("Job"))->localPosition(), home["Job"]), 1.0) << round;
    tap(title("Job"));
    // Compared again once the category screen is uncovered: a loop left running would have moved
    // the word in the meantime.
    engine::Vec3 stopped = at(title("Job"))->localPosition();
    EXPECT_EQ(util.gameSubject, 1);
    EXPECT_EQ(h.trace().count("scene"), 1u) << "one category screen per tap, no other scene";
    ASSERT_TRUE(h.runUntil([&] { return shown("CanvasCategory") && !blindShown(); }, 180));
    EXPECT_EQ(at(title("Job"))->localPosition(), stopped);
  }
}

TEST_F(MainSceneTest, TheAutoPlaySwitchWritesOnlyItsCategorysKey) {
  laterVisit(2);
  auto* image = at("CanvasTop/Panel/Category/continue")->getComponent<engine::ui::Graphic>();
  EXPECT_FLOAT_EQ(image->color.a, 150.f / 255.f) << "off at first";
  // Counted after the visit has settled, so preferences written while the menu opened stay out of
  // the difference: two taps must give exactly two writes.
  size_t before = count("pref");
  struct Step {
    bool on;
    float alpha;
  };
  for (const Step step : {Step{true, 1.f}, Step{false, 150.f / 255.f}}) {
    tap("CanvasTop/Panel/Category/continue");
    EXPECT_EQ(util.autoPlayList[2], step.on);
    // The fallback -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(prefs().get("autoplay_Repair", -1), step.on ? 1 : 0);
    EXPECT_FLOAT_EQ(image->color.a, step.alpha);
    EXPECT_EQ(image->color.r, 1.f);
  }
  EXPECT_EQ(count("pref") - before, 2u) << "no other key written";
  for (int subject : {0, 1, 3, 4, 5}) EXPECT_FALSE(util.autoPlayList[subject]) << subject;
}

TEST_F(MainSceneTest, TheOptionPanelSwitchesSoundAndScreenFitAndOpensThePrivacyPage) {
  // Set before the menu opens, so that the panel is fitted to it. On this 2:1 screen the two fit
  // modes give different scales; with equal ones the scale checks below could not tell them apart.
  world().service<engine::Camera>().setScreenSize(2048, 1024);  // wider than the design space
  answerStatus();
  openMenu();
  ASSERT_TRUE(h.runUntil([&] { return listeners("CanvasMain/Panel/Service/option") == 1; }, 360));
  const std::string bg = "CanvasTop/Panel/Main/OptionLayer/OptionBg/";
  engine::SceneObject* panel = at("CanvasMain/Panel");
  const float fullScale = panel->localScale().x;
  ASSERT_GT(fullScale, 1.01f) << "stretched across the width";

  tap("CanvasMain/Panel/Service/option");
  EXPECT_TRUE(shown("CanvasTop/Panel/Main/OptionLayer"));
  EXPECT_TRUE(shown("CanvasTop/Panel/Main/OptionLayer/interrupt")) << "while it grows";
  h.seconds(0.35);
  EXPECT_FALSE(shown("CanvasTop/Panel/Main/OptionLayer/interrupt"));
  EXPECT_FLOAT_EQ(at(bg)->localScale().x, 1.f);

  // The sound row, as Util says at each opening.
  EXPECT_TRUE(shown(bg + "Sound/on"));
  EXPECT_FALSE(shown(bg + "Sound/off"));
  tap(bg + "Sound/on");
  EXPECT_FALSE(util.isSoundEnabled);
  EXPECT_EQ(prefs().get("isSoundEnabled", -1), 0);
  EXPECT_TRUE(shown(bg + "Sound/off"));
  tap(bg + "close");
  EXPECT_FALSE(shown("CanvasTop/Panel/Main/OptionLayer"));
  // Changed through Util while the panel is closed: the row was left on "off", so showing "on"
  // next proves that opening reads the setting again.
  util.setSoundEnabled(true);  // switched elsewhere meanwhile
  tap("CanvasMain/Panel/Service/option");
  h.seconds(0.35);
  EXPECT_TRUE(shown(bg + "Sound/on"));
  EXPECT_FALSE(shown(bg + "Sound/off"));

  // The screen row names the mode its next tap applies, and the first tap acts.
  EXPECT_TRUE(shown(bg + "Scale/Ratio"));
  EXPECT_FALSE(shown(bg + "Scale/Full"));
  // A stored 0 is the ratio mode, with each canvas panel at scale 1; a stored 1 is the full mode,
  // back at fullScale. The button shown is thus the opposite of the mode in force.
  tap(bg + "Scale/Ratio");
  EXPECT_EQ(prefs().get(MyPanel::PLAYER_SCREEN_KEY, -1), 0);
  for (const char* canvas : {"CanvasMain", "CanvasCategory", "CanvasTop"})
    EXPECT_FLOAT_EQ(at(std::string(canvas) + "/Panel")->localScale().x, 1.f) << canvas;
  EXPECT_TRUE(shown(bg + "Scale/Full"));
  tap(bg + "Scale/Full");
  EXPECT_EQ(prefs().get(MyPanel::PLAYER_SCREEN_KEY, -1), 1);
  EXPECT_FLOAT_EQ(panel->localScale().x, fullScale);

  tap(bg + "Privacy/Button");
  auto pages = h.trace().find("host", {{"call", "openWebView"}});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]["args"][0], "https://localhost/policy/kr/privacy/");
}

TEST_F(MainSceneTest, TheScreenRowOfALaterLoadFollowsTheStoredMode) {
  // Stored before the menu opens, as the row must take its state from the preference: 0 means
  // ratio is in force, so "Full" is the one offered.
  prefs().set(MyPanel::PLAYER_SCREEN_KEY, 0);  // ratio chosen in an earlier run
  answerStatus();
  openMenu();
  const std::string bg = "CanvasTop/Panel/Main/OptionLayer/OptionBg/";
  ASSERT_TRUE(h.runUntil([&] { return listeners("CanvasMain/Panel/Service/option") == 1; }, 360));
  tap("CanvasMain/Panel/Service/option");
  EXPECT_TRUE(shown(bg + "Scale/Full"));
  EXPECT_FALSE(shown(bg + "Scale/Ratio"));
}

}  // namespace
