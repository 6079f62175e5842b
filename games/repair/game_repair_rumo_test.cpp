// Rumo's window whack on the built "repairrumo" pack, reached by skipping the steps before it:
// the hammer by window state, the pool of characters (a caught copy leaves, one that went down
// unhit returns, ten catches with five characters), the spawner under scripted draws, and the
// tenth hit that drops the busy windows and closes the scene.

#include "games/repair/game_repair_rumo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/tween/tweens.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

class RumoWhackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.launch("RepairRumo")) << "the content build makes the packs";
    g = s.gameAs<GameRepairRumo>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.skipTo(GameRepairRumo::kWhackStep));
    // The test spawns by itself, with draws it chooses.
    engine::killTweens(GameRepairRumo::MAKE_CHARACTER);
    s.h.frames(30);
    for (int w = 0; w < GameRepairRumo::kWindowCnt; ++w)
      ASSERT_TRUE(s.h.runUntil([&] { return g->windowState(w) == "empty"; }, 300)) << w;
  }

  engine::SceneObject* character(int w) { return g->_windowObjList[static_cast<size_t>(w)].get(); }
  engine::Vec2 windowPos(int w) { return character(w)->parent()->localPosition().xy(); }
  void tapWindow(int w) { s.h.tap(windowPos(w)); }
  size_t stepChildren(const std::string& name) {
    size_t n = 0;
    for (const auto& c : g->stepObj()->children()) n += c->name() == name;
    return n;
  }
  // The draws of one tick: the window order as it stands, then those given.
  void queueTick(std::initializer_list<double> draws) {
    auto& random = s.h.world().random();
    for (int i = 0; i < GameRepairRumo::kWindowCnt; ++i) random.queue(i);
    for (double d : draws) random.queue(d);
  }
  // A character that pops up in the first empty window (r 0, three rattles, up for 0.5 s).
  void spawnPopUp() {
    queueTick({0, 3, 0, 0.5});
    g->makeCharacter();
  }
  void spawnFake() {
    queueTick({71, 0.5});
    g->makeCharacter();
  }

  RepairGameScene s;
  GameRepairRumo* g = nullptr;
};

TEST_F(RumoWhackTest, TheHammerSwingsAtEveryPressAndCountsOnlyARisenCharacter) {
  struct Case {
    const char* state;
    const char* after;  // the state right after the blow
    int hits;
    const char* made;  // the picture the blow leaves under the step, or none
  };
  const std::vector<Case> cases{
      {"empty", "empty", 0, nullptr}, {"move", "move", 0, nullptr}, {"kill", "kill", 0, nullptr},
      {"fake", "move", 0, "x"},       {"up", "kill", 1, "number"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.state);
    const int w = static_cast<int>(i);
    character(w)->setName(c.state);
    if (std::string(c.state) == "up")
      character(w)->findChild("sprite")->getComponent<engine::Animator>()->setController(
          g->characterAnimatorList.front());
    const int before = g->_successCnt;
    const size_t hammers = s.sounds("snd_hammer");
    tapWindow(w);
    EXPECT_EQ(g->windowState(w), c.after);
    EXPECT_EQ(g->_successCnt - before, c.hits);
    EXPECT_EQ(s.sounds("snd_hammer"), hammers + 1);
    EXPECT_TRUE(g->_hammerObj->activeSelf());
    if (c.made) {
      EXPECT_EQ(stepChildren(c.made), 1u);
    }
  }
  EXPECT_EQ(s.sounds("snd_fail"), 1u);
  EXPECT_EQ(stepChildren("effect"), 1u);
  EXPECT_TRUE(
      character(4)->findChild("sprite")->getComponent<engine::Animator>()->getBool("catch"));
  // The missed fake and the caught character are empty again 1.5 s after the blow.
  s.h.seconds(1.6);
  EXPECT_EQ(g->windowState(3), "empty");
  EXPECT_EQ(g->windowState(4), "empty");
  EXPECT_EQ(stepChildren("x") + stepChildren("number") + stepChildren("effect"), 0u);

  // Far from every window: a swing and its sound, nothing else; a press during a swing starts
  // it again from 0 degrees.
  const size_t hammers = s.sounds("snd_hammer");
  s.h.tap({150.f, 450.f});
  s.h.seconds(0.2);
  EXPECT_LT(g->_hammerObj->localEulerRaw().z, -10.f) << "on its way to -54 degrees";
  s.h.down({160.f, 450.f});
  s.h.frame();
  EXPECT_EQ(g->_hammerObj->localEulerRaw().z, 0.f);
  s.h.up();
  s.h.frame();
  EXPECT_EQ(s.sounds("snd_hammer"), hammers + 2);
  EXPECT_EQ(engine::tweensOf(GameRepairRumo::HAMMER_ANIMATION).size(), 1u);
  s.h.seconds(0.5);
  EXPECT_FALSE(g->_hammerObj->activeSelf()) << "hidden after its swing";
  EXPECT_EQ(g->_successCnt, 1);
}

TEST_F(RumoWhackTest, ACaughtCopyLeavesThePoolAndOneThatWentDownUnhitReturns) {
  ASSERT_EQ(g->characterAnimatorList.size(), 5u);
  ASSERT_EQ(g->_controllerList.size(), 10u);
  for (const auto& c : g->characterAnimatorList)
    EXPECT_EQ(std::count(g->_controllerList.begin(), g->_controllerList.end(), c), 2);

  auto first = g->_controllerList.front();
  spawnPopUp();
  EXPECT_EQ(g->_controllerList.size(), 9u);
  EXPECT_EQ(g->windowState(0), "move");
  ASSERT_TRUE(s.h.runUntil([&] { return g->windowState(0) == "up"; }, 120));
  ASSERT_TRUE(s.h.runUntil([&] { return g->windowState(0) == "empty"; }, 120));
  EXPECT_EQ(g->_controllerList.size(), 10u);
  EXPECT_EQ(g->_controllerList.back(), first) << "back at the end of the pool";

  // Ten catches empty the pool of five characters.
  for (int hit = 1; hit <= GameRepairRumo::kGoal; ++hit) {
    SCOPED_TRACE(hit);
    spawnPopUp();
    ASSERT_TRUE(s.h.runUntil([&] { return g->windowState(0) == "up"; }, 120));
    tapWindow(0);
    EXPECT_EQ(g->_successCnt, hit);
    ASSERT_TRUE(s.h.runUntil([&] { return g->windowState(0) == "empty"; }, 200));
    EXPECT_EQ(g->_controllerList.size(), static_cast<size_t>(GameRepairRumo::kGoal - hit));
  }
  EXPECT_FALSE(g->_isTouchEnable) << "the tenth hit ends the scene";
}

TEST_F(RumoWhackTest, ATickSpawnsAtMostOneThingInTheFirstEmptyWindowOfItsOrder) {
  struct Case {
    const char* name;
    std::vector<int> busy;  // windows not empty before the tick
    bool emptyPool;
    std::vector<double> draws;  // after the window order
    int window;                 // where something spawns; -1 for nowhere
    bool fake;
  };
  const std::vector<Case> cases{
      {"every window busy", {0, 1, 2, 3, 4, 5, 6, 7, 8}, false, {}, -1, false},
      {"above 70 a fake, though the pool holds characters", {}, false, {71, 0.5}, 0, true},
      {"70 a character", {}, false, {70, 3, 50}, 0, false},
      {"a busy window is passed", {0, 1}, false, {70, 3, 50}, 2, false},
      {"an empty pool draws again for the next window", {}, true, {0, 71, 0.5}, 1, true},
      {"an empty pool and no fake spawns nothing", {6, 7, 8}, true, {0, 0, 0, 0, 0, 0}, -1, false},
  };
  auto pool = g->_controllerList;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->_controllerList = c.emptyPool ? decltype(pool){} : pool;
    for (int w = 0; w < GameRepairRumo::kWindowCnt; ++w) {
      engine::killTweens(GameRepairRumo::WINDOW_ANIMATION + w);
      character(w)->setName("empty");
    }
    for (int w : c.busy) character(w)->setName("move");
    queueTick({});
    for (double d : c.draws) s.h.world().random().queue(d);
    const size_t poolBefore = g->_controllerList.size();
    g->makeCharacter();
    s.h.world().random().clearQueue();
    for (int w = 0; w < GameRepairRumo::kWindowCnt; ++w) {
      bool busyBefore = std::find(c.busy.begin(), c.busy.end(), w) != c.busy.end();
      EXPECT_EQ(g->windowState(w), (busyBefore || w == c.window) ? "move" : "empty") << w;
    }
    const bool spawnsCharacter = c.window >= 0 && !c.fake;
    EXPECT_EQ(g->_controllerList.size(), poolBefore - (spawnsCharacter ? 1 : 0));
    if (c.fake) {
      auto* sprite = character(c.window)->findChild("sprite");
      EXPECT_EQ(sprite->getComponent<engine::SpriteRenderer>()->sprite, g->fakeSprite);
    }
  }
}

TEST(RumoWhackSpawner, TicksAtTheStartAndEveryThirdOfASecondWhileWindowsAreEmpty) {
  RepairGameScene s(3);
  ASSERT_TRUE(s.launch("RepairRumo"));
  auto* g = s.gameAs<GameRepairRumo>();
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.skipTo(GameRepairRumo::kWhackStep));
  auto busy = [&] {
    int n = 0;
    for (int w = 0; w < GameRepairRumo::kWindowCnt; ++w) n += g->windowState(w) != "empty";
    return n;
  };
  // With every window empty and the pool full, each tick spawns a fake or a character; none
  // of them is gone within 0.7 s.
  EXPECT_EQ(busy(), 0);
  s.h.frames(2);
  EXPECT_EQ(busy(), 1);
  s.h.seconds(0.3);
  EXPECT_EQ(busy(), 2);
  s.h.seconds(0.3);
  EXPECT_EQ(busy(), 3);
}

TEST_F(RumoWhackTest, TheTenthHitDropsTheBusyWindowsAndClosesTheScene) {
  character(0)->setName("up");
  character(0)->findChild("sprite")->getComponent<engine::Animator>()->setController(
      g->characterAnimatorList.front());
  spawnFake();  // window 1
  s.h.seconds(0.3);
  ASSERT_EQ(g->windowState(1), "fake");
  spawnFake();  // window 2, still rising
  ASSERT_EQ(g->windowState(2), "move");
  character(3)->setName("up");  // risen, not hit
  const float risenY = character(3)->localPosition().y;
  g->_successCnt = GameRepairRumo::kGoal - 1;

  const uint64_t hitFrame = s.frameNow();
  const size_t twinkles = s.sounds("twinkle_1");
  tapWindow(0);
  EXPECT_EQ(g->_successCnt, GameRepairRumo::kGoal);
  EXPECT_FALSE(g->_isTouchEnable);
  EXPECT_FALSE(engine::isTweenRunning(GameRepairRumo::WINDOW_ANIMATION + 1));
  EXPECT_FALSE(engine::isTweenRunning(GameRepairRumo::WINDOW_ANIMATION + 2));
  EXPECT_EQ(s.sounds("snd_wumi_excited"), 1u);
  EXPECT_TRUE(g->_wumiAnimation->isPlaying(GameRepairRumo::kCheerTrack, "2"));
  s.h.seconds(0.55);
  EXPECT_FLOAT_EQ(character(1)->localPosition().y, GameRepairRumo::kDropY);
  EXPECT_FLOAT_EQ(character(2)->localPosition().y, GameRepairRumo::kDropY);
  EXPECT_FLOAT_EQ(character(3)->localPosition().y, risenY) << "a risen one finishes on its own";
  EXPECT_EQ(g->windowState(0), "kill");

  ASSERT_TRUE(s.h.runUntil([&] { return s.h.trace().count("card", {{"index", 3}}) > 0; }, 300));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - hitFrame), 120.0, 2.0) << "card 3 2 s after";
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 300));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - hitFrame), 300.0, 2.0) << "and 3 s later on";
  EXPECT_EQ(s.sounds("twinkle_1"), twinkles + 1) << "the big sparkle, once";
}

}  // namespace
