/*
 * Plays the stone scene alone in a small hand-built world and checks its tap zone, its counting,
 * the sinking and the timing of its end. The NuboStone fixture builds the camera, game scene,
 * panel and generated skeletons, then binds and starts the scene as the game would. Tests tap
 * through the harness and read the results from the scene's public fields and from the trace of
 * sounds and logs.
 */
#include "games/repair/game_repair_nubo_stone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/util.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/camera_view.h"
#include "engine/skeleton/rig_generator.h"
#include "engine/testing/harness.h"
#include "menus/game_scene.h"

namespace {

// Nubo and the stone are about 324 apart, so a tap on kNubo lies outside the stone's 300 and tests
// Nubo's own radius. kFar is about 552 from the stone and 783 from Nubo, outside both.
constexpr engine::Vec2 kNubo{300.f, 250.f};
constexpr engine::Vec2 kStone{620.f, 200.f};
constexpr engine::Vec2 kFar{1000.f, 600.f};

// Nubo's scene as the step-5 template lays it out, with the mechanic's work loop of a given
// length (it decides whether he cheers at the end).
class NuboStone {
 public:
  explicit NuboStone(float workSeconds = 0.5f) {
    engine::World& w = h.world();
    engine::SceneObject* camera = w.createObject("Main Camera");
    camera->setLocalPosition(engine::Vec3{0.f, 0.f, -10.f});
    // Util is shared by all tests, so each fixture points it at the camera and game scene of its
    // own world.
    util._camera = camera->addComponent<engine::CameraView>();
    engine::SceneObject* host = w.createObject("GameScene");
    host->addComponent<GameScene>();
    util.gameSceneObj = host;

    engine::SceneObject* panel = w.createObject("panel");
    panel->setPosition(engine::Vec2{-512.f, -307.f});
    step = w.createObject("5", panel);
    // Nubo's action lasts 1.4 s, as long as the stone's delay and sink together, so the stone has
    // come to rest by the time the next tap is taken.
    rig(step->addChild("nubo_spine"), kNubo, R"({"1": 1.0, "2": 1.4})");
    rig(step->addChild("wumi_spine"), {820.f, 250.f},
        R"({"1": 1.0, "2": )" + std::to_string(workSeconds) + R"(, "3": 1.0})");
    step->addChild("stone")->setLocalPosition(engine::Vec3{kStone.x, kStone.y, 0.f});

    scene = step->addComponent<GameRepairNuboStone>();
    scene->panel = panel;
    for (const char* name : {"narr_5", "snd_nubo_nubo", "snd_wumi_excited"})
      scene->soundObject.infoList.push_back(
          {name, engine::AudioClip::fromSamples(name, 8000, 1, std::vector<int16_t>(800))});
    // endFrame stays 0 until the scene raises its end; the tests use 0 as "not ended".
    scene->endScene.add([this] { endFrame = h.world().time().frameCount(); });
    // The children must exist by now, because makeStep looks them up by name.
    EXPECT_TRUE(scene->makeStep());
    scene->startGame();
    h.frame();
  }

  float stoneY() { return step->findChild("stone")->localPosition().y; }
  std::string animation(const char* child, int track) {
    auto* s = step->findChild(child)->getComponent<engine::SkeletonAnimation>();
    engine::TrackEntry* e = s->current(track);
    return e ? e->animationName() : "";
  }
  size_t sounds(const char* clip) { return h.trace().count("sound", {{"clip", clip}}); }
  size_t cards() { return h.trace().count("log", {{"text", "GameScene: card 3 has no picture"}}); }
  // Taps and waits until Nubo's action has completed.
  void act(engine::Vec2 at) {
    h.tap(at);
    // An ignored tap leaves the condition already true, so this does not wait for an action that
    // never began.
    h.runUntil([&] { return scene->_isTouchEnable || scene->isNuboEnd(); }, 600);
  }

  engine::testing::Harness h;
  Util& util = Util::getInstance();
  engine::SceneObject* step = nullptr;
  GameRepairNuboStone* scene = nullptr;
  uint64_t endFrame = 0;

 private:
  static void rig(engine::SceneObject* obj, engine::Vec2 at, const std::string& animations) {
    obj->setLocalPosition(engine::Vec3{at.x, at.y, 0.f});
    auto json = engine::RigGenerator::generateFromDescription(R"({"animations": )" + animations +
                                                              R"(, "initial": "1"})");
    // A fatal assertion needs a function returning void, which is why rig hands nothing back.
    ASSERT_TRUE(json);
    obj->addComponent<engine::SkeletonAnimation>(engine::parseSkeletonData(*json).data);
  }
};

TEST(GameRepairNuboStoneTest, TapsCountOnlyInTheZoneAndNotDuringAnAction) {
  NuboStone s;
  EXPECT_EQ(s.sounds("narr_5"), 1u);
  s.h.tap(kFar);
  s.h.seconds(2.0);
  EXPECT_EQ(s.sounds("snd_nubo_nubo"), 0u) << "a tap away from Nubo and the stone";

  s.h.tap(kNubo);
  EXPECT_FALSE(s.scene->_isTouchEnable);
  EXPECT_EQ(s.animation("nubo_spine", 2), "2");
  s.h.seconds(0.4);
  s.h.tap(kNubo);  // during the action
  // 0.4 + 1.2 = 1.6 s is past the 1.4 s action. Had the second tap restarted it, it would end only
  // at 1.8 s and the count would still be 0.
  s.h.seconds(1.2);
  EXPECT_EQ(s.sounds("snd_nubo_nubo"), 1u);
  EXPECT_EQ(s.scene->_successCnt, 1);
  EXPECT_TRUE(s.scene->_isTouchEnable);
  EXPECT_EQ(s.animation("nubo_spine", 0), "1");
  EXPECT_NEAR(s.stoneY(), kStone.y - 33.333332f, 1e-3f);
}

TEST(GameRepairNuboStoneTest, TheStoneSinksFromItsHeightAndTheOriginKeepsTheZone) {
  NuboStone s;
  // Far enough from Nubo, just inside 300 of where the stone began.
  const engine::Vec2 nearOrigin{kStone.x + 290.f, kStone.y};
  // The fourth tap is the telling one: after three sinks the stone is 100 lower and about 307 from
  // the tap, so a zone that followed the stone would refuse it.
  for (int k = 1; k <= 4; ++k) {
    s.act(nearOrigin);
    EXPECT_EQ(s.scene->_successCnt, k);
    EXPECT_NEAR(s.stoneY(), kStone.y - k * 33.333332f, 1e-3f) << "after action " << k;
  }
  EXPECT_EQ(s.endFrame, 0u);
  EXPECT_EQ(s.cards(), 0u);
}

TEST(GameRepairNuboStoneTest, TheFifthActionGivesCardThreeAndEndsFourSecondsLater) {
  NuboStone s;
  for (int k = 0; k < 4; ++k) s.act(kNubo);
  s.h.tap(kNubo);
  s.h.runUntil([&] { return s.scene->isNuboEnd(); }, 600);
  uint64_t endAt = s.h.world().time().frameCount();
  EXPECT_FALSE(s.scene->_isTouchEnable);
  // 0.9 s and then 1.1 s after the fifth action lie on either side of the card's 1 s delay.
  s.h.seconds(0.9);
  EXPECT_EQ(s.cards(), 0u);
  s.h.seconds(0.2);
  EXPECT_EQ(s.cards(), 1u);
  s.act(kNubo);  // touches stay off
  s.h.runUntil([&] { return s.endFrame != 0; }, 600);
  // One second for the card and three more for the end make 240 frames at 60 a second, give or
  // take two.
  EXPECT_NEAR(static_cast<double>(s.endFrame - endAt), 4.0 * 60, 2.0);
  EXPECT_EQ(s.cards(), 1u);
  EXPECT_EQ(s.sounds("snd_nubo_nubo"), 5u);
  EXPECT_NEAR(s.stoneY(), kStone.y - 5 * 33.333332f, 1e-2f);
}

TEST(GameRepairNuboStoneTest, TheMechanicCheersOnlyWhenNuboFinishesFirst) {
  struct Row {
    float workSeconds;  // two loops: 1.0 s ends before the 1.4 s action, 1.6 s after
    bool cheers;
  };
  for (const Row& r : {Row{0.5f, false}, Row{0.8f, true}}) {
    NuboStone s(r.workSeconds);
    // With 0.8 s of work, the taps after the first four actions come before his second loop ends
    // and cut it off, so only the fifth round can cheer.
    for (int k = 0; k < 5; ++k) s.act(kNubo);
    // Leaves time for the second work loop to end and for him to settle into the animation checked
    // below.
    s.h.seconds(3.0);
    EXPECT_EQ(s.sounds("snd_wumi_excited"), r.cheers ? 1u : 0u) << r.workSeconds;
    EXPECT_EQ(s.animation("wumi_spine", r.cheers ? 3 : 0), r.cheers ? "3" : "1") << r.workSeconds;
  }
}

}  // namespace
