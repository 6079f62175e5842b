/*
 * Drives the pump scene with simulated touches on a hand-built step object and checks the gauge,
 * the tyre's look, the sounds played and the end event. The fixture binds and starts the scene in
 * its constructor, so each test begins with touches already on. Waiting times follow from the fill
 * rate of 0.06 s per percent.
 */
#include "games/repair/game_repair_velta_pump.h"

#include <gtest/gtest.h>

#include <string>

#include "core/core_test_scene.h"
#include "core/util.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/rig_generator.h"
#include "engine/testing/harness.h"
#include "menus/game_scene.h"

namespace {

constexpr engine::Vec2 kPump = GameRepairVeltaPump::kPumpPos;
// 536 across and 50 up from the pump, about 538 units away and well outside the radius of 100.
constexpr engine::Vec2 kFar{700.f, 400.f};

// The step-3 object as its template lays it out: pump, tyre, gauge and hint arrow.
class VeltaPump {
 public:
  // The children must exist before makeStep() looks them up by name, and the panel and clips must
  // be set before startGame() uses them.
  VeltaPump() {
    engine::World& w = h.world();
    engine::SceneObject* camera = w.createObject("Main Camera");
    camera->setLocalPosition(engine::Vec3{0.f, 0.f, -10.f});
    util._camera = camera->addComponent<engine::CameraView>();
    engine::SceneObject* host = w.createObject("GameScene");
    host->addComponent<GameScene>();
    util.gameSceneObj = host;

    engine::SceneObject* panel = w.createObject("panel");
    panel->setPosition(engine::Vec2{-512.f, -307.f});
    step = w.createObject("3", panel);
    rig(step->addChild("air_spine"), R"({"1": 1.0, "2": 0.5})");
    tube = rig(step->addChild("tube_spine"), R"({"1": 1.0, "2": 1.0, "3": 1.0})");
    engine::SceneObject* bar = step->addChild("Progress")->addChild("progress");
    bar->addComponent<engine::SpriteRenderer>()->sprite = CoreTestScene::sprite(200, 40);
    gauge = bar->addComponent<MyProgress>();
    step->addChild("arrow")->setLocalPosition(engine::Vec3{164.f, 480.f, 0.f});

    scene = step->addComponent<GameRepairVeltaPump>();
    scene->panel = panel;
    // Silent clips of 800 samples at 8000 Hz, 0.1 s each, under the names the scene asks for.
    for (const char* name : {"narr_3", "snd_air", "snd_change"})
      scene->soundObject.infoList.push_back(
          {name, engine::AudioClip::fromSamples(name, 8000, 1, std::vector<int16_t>(800))});
    scene->endScene.add([this] { ended = true; });
    EXPECT_TRUE(scene->makeStep());
    scene->startGame();
    h.frame();
  }

  // Counts from the start of the test, so later expectations include earlier plays.
  size_t sounds(const char* clip) { return h.trace().count("sound", {{"clip", clip}}); }
  std::string tubeLook() {
    engine::TrackEntry* e = tube->current(0);
    return e ? e->animationName() : "";
  }

  engine::testing::Harness h;
  Util& util = Util::getInstance();
  engine::SceneObject* step = nullptr;
  engine::SkeletonAnimation* tube = nullptr;
  MyProgress* gauge = nullptr;
  GameRepairVeltaPump* scene = nullptr;
  bool ended = false;

 private:
  static engine::SkeletonAnimation* rig(engine::SceneObject* obj, const std::string& animations) {
    auto json = engine::RigGenerator::generateFromDescription(R"({"animations": )" + animations +
                                                              R"(, "initial": "1"})");
    EXPECT_TRUE(json);
    return obj->addComponent<engine::SkeletonAnimation>(engine::parseSkeletonData(*json).data);
  }
};

TEST(GameRepairVeltaPumpTest, OnlyAPressOnThePumpCountsAndTheArrowGoesAtTheFirst) {
  VeltaPump s;
  EXPECT_EQ(s.sounds("narr_3"), 1u);
  // The press begins off the pump, so the whole touch is ignored although it ends on the pump: no
  // air sound, and the arrow stays.
  s.h.down(kFar);
  s.h.frame();
  s.h.move(kPump);  // sliding onto the pump
  s.h.seconds(0.5);
  s.h.up();
  s.h.frame();
  EXPECT_EQ(s.sounds("snd_air"), 0u);
  EXPECT_NE(s.step->findChild("arrow"), nullptr);

  s.h.down(kPump);
  s.h.frames(2);
  EXPECT_EQ(s.sounds("snd_air"), 1u);
  EXPECT_EQ(s.step->findChild("arrow"), nullptr);
  EXPECT_TRUE(s.scene->_isTubeAnimation);
}

TEST(GameRepairVeltaPumpTest, AReleaseKeepsTheLevelAndTheTyreChangesAtHalfAndFull) {
  VeltaPump s;
  s.h.down(kPump);
  s.h.seconds(1.8);  // 30 %
  s.h.up();
  s.h.frames(2);
  const float kept = s.gauge->getPercentage();
  // The tolerance of 1.5 points is 0.09 s of filling, room for the frames around the press and the
  // release.
  EXPECT_NEAR(kept, 30.f, 1.5f);
  EXPECT_FALSE(s.scene->_isTubeAnimation);
  EXPECT_EQ(s.tube->object().name(), "1");
  s.h.seconds(1.0);
  EXPECT_FLOAT_EQ(s.gauge->getPercentage(), kept);

  s.h.down(kPump);
  s.h.frame();
  // With 30 % kept, half is 20 * 0.06 = 1.2 s away; this stops about 0.1 s short of it, and the
  // next 0.2 s crosses it.
  s.h.seconds((50.f - kept) * 0.06f - 0.1f);
  EXPECT_EQ(s.tube->object().name(), "1");
  s.h.seconds(0.2);
  EXPECT_EQ(s.tube->object().name(), "2");
  EXPECT_EQ(s.tubeLook(), "2");
  EXPECT_EQ(s.sounds("snd_change"), 1u);
  // The second half takes 3 s, and the extra 0.1 s carries the gauge past full. The end event is
  // still to come, as it waits another 2 s.
  s.h.seconds(50.f * 0.06f + 0.1f);
  EXPECT_EQ(s.tube->object().name(), "3");
  EXPECT_EQ(s.sounds("snd_change"), 2u);
  EXPECT_FALSE(s.scene->_isTouchEnable);
  EXPECT_FALSE(s.ended);
  s.h.seconds(2.1);
  EXPECT_TRUE(s.ended);
}

TEST(GameRepairVeltaPumpTest, APressFromAboveHalfKeepsTheSecondLook) {
  VeltaPump s;
  s.h.down(kPump);
  // Half is passed at 3.0 s, so the first change sound has played before the release.
  s.h.seconds(3.6);  // 60 %, past the switch
  s.h.up();
  s.h.frames(2);
  EXPECT_EQ(s.sounds("snd_change"), 1u);
  s.h.down(kPump);
  s.h.frame();
  // The new press plays the animation named by the tube object, which kept "2" through the
  // release.
  EXPECT_EQ(s.tubeLook(), "2");
  s.h.seconds(2.5);  // the 2.4 s that are left
  EXPECT_EQ(s.sounds("snd_change"), 2u) << "no second switch, only the full gauge";
  EXPECT_EQ(s.tube->object().name(), "3");
}

}  // namespace
