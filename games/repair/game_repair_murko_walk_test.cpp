/*
 * Taps a walking mechanic in a small scene built in code and checks where he stops, when he
 * arrives and what is heard. The fixture places him 500 units from his goal, then binds and starts
 * the component, so tests begin with him standing and touches on. Positions are read back after
 * the harness clock has run, and sounds and the card are found through the harness trace or the
 * live audio sources. One test needs no scene and checks the walk time by itself.
 */
#include "games/repair/game_repair_murko_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera_view.h"
#include "engine/skeleton/rig_generator.h"
#include "engine/testing/harness.h"
#include "menus/game_scene.h"

namespace {

using Walk = GameRepairMurkoWalk;

class MurkoWalk {
 public:
  MurkoWalk() {
    engine::World& w = h.world();
    engine::SceneObject* camera = w.createObject("Main Camera");
    camera->setLocalPosition(engine::Vec3{0.f, 0.f, -10.f});
    // Util outlives a single test, so its camera and game scene are set anew for each fixture.
    Util::getInstance()._camera = camera->addComponent<engine::CameraView>();
    engine::SceneObject* host = w.createObject("GameScene");
    host->addComponent<GameScene>();
    Util::getInstance().gameSceneObj = host;

    engine::SceneObject* panel = w.createObject("panel");
    // Shifts the panel's origin down by half the design height of 614, so that panel coordinates
    // are positive across the design.
    panel->setPosition(engine::Vec2{-512.f, -307.f});
    step = w.createObject("6", panel);
    // The component plays "2" for the walk and "3" for the arrival, so the rig has both.
    auto json = engine::RigGenerator::generateFromDescription(
        R"({"animations": {"2": 1.0, "3": 1.0}, "initial": "2"})");
    mechanic = step->addChild("wumi_spine");
    // At 100 units per second, x 710 is 5 s of unbroken walking from x 210.
    mechanic->setLocalPosition(engine::Vec3{710.f, 250.f, 0.f});
    spine =
        mechanic->addComponent<engine::SkeletonAnimation>(engine::parseSkeletonData(*json).data);
    // Hidden at first, so that a test can see startGame switch it on.
    step->addChild("arrow")->setActive(false);

    walk = step->addComponent<Walk>();
    walk->panel = panel;
    // Each clip is 800 samples at 8000 a second, a tenth of a second of silence.
    for (const char* name : {"narr_6", "snd_move", "snd_wumi_excited"})
      walk->soundObject.infoList.push_back(
          {name, engine::AudioClip::fromSamples(name, 8000, 1, std::vector<int16_t>(800))});
    walk->endScene.add([this] { endFrame = now(); });
    EXPECT_TRUE(walk->makeStep());
    walk->startGame();
    h.frame();
  }

  uint64_t now() { return h.world().time().frameCount(); }
  float x() { return mechanic->localPosition().x; }
  // Reads his position at the moment of the tap, because he moves between taps.
  void tapHim() { h.tap(mechanic->localPosition().xy()); }
  // Counts live sources that both loop and play. A walk sound left running shows up here, which a
  // count of started sounds would miss.
  int loopingEffects() {
    int n = 0;
    for (const auto& ref : SoundManager::getInstance()._audioObjList)
      if (engine::SceneObject* o = ref.get())
        if (auto* s = o->getComponent<engine::AudioSource>(); s && s->loop() && s->isPlaying()) ++n;
    return n;
  }

  engine::testing::Harness h;
  engine::SceneObject* step = nullptr;
  engine::SceneObject* mechanic = nullptr;
  engine::SkeletonAnimation* spine = nullptr;
  Walk* walk = nullptr;
  uint64_t endFrame = 0;
};

TEST(GameRepairMurkoWalkTest, EachTapWalksHalfASecondMoreFromWhereHeStood) {
  MurkoWalk s;
  EXPECT_TRUE(s.step->findChild("arrow")->activeSelf());
  // About 680 units from him, far outside the tap radius of 150.
  s.h.tap({100.f, 550.f});
  s.h.seconds(1.0);
  EXPECT_FLOAT_EQ(s.x(), 710.f) << "a tap away from him";

  s.tapHim();
  // Twice the half second that one tap is good for, so he must be standing by now.
  s.h.seconds(1.0);
  const float stopped = s.x();
  EXPECT_LT(stopped, 710.f);
  EXPECT_EQ(s.loopingEffects(), 0) << "the walk sound stops with him";
  EXPECT_FALSE(s.step->findChild("arrow")->activeSelf());
  ASSERT_NE(s.spine->current(0), nullptr);
  EXPECT_EQ(s.spine->current(0)->animationName(), "2") << "the walk animation goes on";
  // Another second without a tap: his place must not change although the animation still runs.
  s.h.seconds(1.0);
  EXPECT_FLOAT_EQ(s.x(), stopped);

  // Keep tapping: each tap within the half second keeps him going until x 210.
  ASSERT_TRUE(s.h.runUntil(
      [&] {
        // A tap every 15 frames is one each quarter second, well inside the half second. The limit
        // of 1200 frames is 20 s for a walk of less than 5.
        if (s.now() % 15 == 0) s.tapHim();
        return s.walk->isArrived();
      },
      60 * 20));
  uint64_t arrived = s.now();
  EXPECT_FLOAT_EQ(s.x(), 210.f);
  s.h.frame();
  EXPECT_EQ(s.loopingEffects(), 0);
  EXPECT_EQ(s.h.trace().count("sound", {{"clip", "snd_wumi_excited"}}), 1u);
  ASSERT_TRUE(s.h.runUntil([&] { return s.endFrame != 0; }, 600));
  // 1 s to the card plus 3 s to the end event, at 60 frames a second.
  EXPECT_NEAR(static_cast<double>(s.endFrame - arrived), 4.0 * 60, 2.0);
  // The bare game scene has no card pictures, so this log line proves that card 3 was asked for,
  // and once.
  EXPECT_EQ(s.h.trace().count("log", {{"text", "GameScene: card 3 has no picture"}}), 1u);
}

// Covers the start, a middle point, the goal itself and a place beyond it, where the time is held
// at 0.
TEST(GameRepairMurkoWalkTest, WalkSecondsAreAHundredUnitsASecondAndNeverNegative) {
  struct Row {
    float x;
    float seconds;
  };
  for (const Row& r : {Row{710.f, 5.f}, Row{260.f, 0.5f}, Row{210.f, 0.f}, Row{150.f, 0.f}})
    EXPECT_FLOAT_EQ(Walk::walkSeconds(r.x), r.seconds) << r.x;
}

TEST(GameRepairMurkoWalkTest, TapsAwayFromHimDoNotKeepHimWalking) {
  MurkoWalk s;
  s.tapHim();
  s.h.seconds(0.25);
  for (int i = 0; i < 4; ++i) {
    // 200 above him is outside the radius of 150, so these taps must not renew the stop timer,
    // even though they follow him.
    s.h.tap(s.mechanic->localPosition().xy() + engine::Vec2{0.f, 200.f});
    s.h.seconds(0.25);
  }
  const float stopped = s.x();
  s.h.seconds(1.0);
  EXPECT_FLOAT_EQ(s.x(), stopped) << "he stopped half a second after the tap on him";
  // Half a second at 100 units per second is 50 units, so about x 660. The tolerance of 3 units is
  // roughly two frames of walking.
  EXPECT_NEAR(stopped, 710.f - Walk::kWalkSpeed * Walk::kKeepWalking, 3.f);
  EXPECT_EQ(s.loopingEffects(), 0);
  // The missed taps must not start the walk sound again either.
  EXPECT_EQ(s.h.trace().count("sound", {{"clip", "snd_move"}}), 1u);
  EXPECT_FALSE(s.walk->isArrived());
}

}  // namespace
