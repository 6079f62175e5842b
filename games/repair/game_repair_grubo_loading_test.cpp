/*
 * Plays the truck loading without a content pack. GruboLoading builds a camera, a GameScene host
 * and a bare step object by hand, binds and starts the scene, and offers drags, waits and counters
 * read from the harness trace. The tests cover the rows of boxes, then the tilt with releases that
 * are lost or never told, and last the tilt's arithmetic. The phases follow each other in time, so
 * a tilt test must first call loadBothRows, whose waits cover the rail, the drops and the
 * settling.
 */
#include "games/repair/game_repair_grubo_loading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/my_progress.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/rig_generator.h"
#include "engine/testing/harness.h"
#include "engine/tween/tweens.h"
#include "menus/game_scene.h"

namespace {

using Scene = GameRepairGruboLoading;
// These copies of kBedCentre and kTiltCentre do not follow the scene, so a moved zone needs a
// change here too.
constexpr engine::Vec2 kBed{740.f, 450.f};
constexpr engine::Vec2 kTruck{750.f, 200.f};

class GruboLoading {
 public:
  GruboLoading() {
    engine::World& w = h.world();
    engine::SceneObject* camera = w.createObject("Main Camera");
    camera->setLocalPosition(engine::Vec3{0.f, 0.f, -10.f});
    // Util is a singleton that outlives a test, so each fixture points it at its own camera and
    // host.
    util._camera = camera->addComponent<engine::CameraView>();
    engine::SceneObject* host = w.createObject("GameScene");
    host->addComponent<GameScene>();
    util.gameSceneObj = host;

    engine::SceneObject* panel = w.createObject("panel");
    // The panel's origin lies half of 1024 by 614 to the left and down, so local positions under
    // the step serve as touch points unchanged.
    panel->setPosition(engine::Vec2{-512.f, -307.f});
    step = w.createObject("5", panel);
    auto json = engine::RigGenerator::generateFromDescription(
        R"({"animations": {"1": 1.0, "2": 1.0, "3": 1.0}, "initial": "1"})");
    step->addChild("wumi_spine")
        ->addComponent<engine::SkeletonAnimation>(engine::parseSkeletonData(*json).data);
    engine::SceneObject* rail = step->addChild("Rail");
    rail->addChild("1");
    rail->addChild("2")->setActive(false);
    truck = step->addChild("Truck");
    truck->setLocalPosition(engine::Vec3{750.f, 250.f, 0.f});
    engine::SceneObject* arrow = step->addChild("Arrow");
    engine::SceneObject* hint = arrow->addChild("1");
    hint->addComponent<engine::SpriteRenderer>();
    hint->addComponent<MyProgress>();
    arrow->addChild("2")->setActive(false);
    arrow->setActive(false);
    engine::SceneObject* boxes = step->addChild("Box");
    for (int i = 1; i <= 6; ++i) {
      engine::SceneObject* b = boxes->addChild(std::to_string(i));
      b->addComponent<engine::SpriteRenderer>();
      b->setLocalScale(100.f);
      b->setLocalPosition(engine::Vec3{-600.f, 432.f, 0.f});
    }

    scene = step->addComponent<Scene>();
    scene->panel = panel;
    for (const char* name :
         {"narr_5_1", "narr_5_2", "snd_trash_move", "snd_rotate", "snd_wumi_excited"})
      scene->soundObject.infoList.push_back(
          {name, engine::AudioClip::fromSamples(name, 8000, 1, std::vector<int16_t>(800))});
    scene->endScene.add([this] { endFrame = now(); });
    // gtest's ASSERT macros cannot be used in a constructor, so a failed bind is only recorded and
    // the test goes on.
    EXPECT_TRUE(scene->makeStep());
    scene->startGame();
    h.frame();
  }

  uint64_t now() { return h.world().time().frameCount(); }
  size_t sounds(const char* clip) { return h.trace().count("sound", {{"clip", clip}}); }
  // The fixture sets no card pictures, so the host's log line stands for the card being shown.
  size_t cards() { return h.trace().count("log", {{"text", "GameScene: card 3 has no picture"}}); }
  int loopingEffects() {
    int n = 0;
    for (const auto& ref : SoundManager::getInstance()._audioObjList)
      if (engine::SceneObject* o = ref.get())
        if (auto* s = o->getComponent<engine::AudioSource>(); s && s->loop() && s->isPlaying()) ++n;
    return n;
  }
  // i is the index in the shuffled list, which decides row and rail slot, not the child's name:
  // box(0) may be any of "1" to "6".
  engine::SceneObject* box(int i) { return scene->_boxObjList[static_cast<size_t>(i)].get(); }
  // Local to the box's parent, so it is a touch point only while the box is under "Box", not once
  // the truck carries it.
  engine::Vec2 at(int i) { return box(i)->localPosition().xy(); }
  // Drags the box at index i to a point and waits for its drop.
  void drag(int i, engine::Vec2 to) {
    h.drag(at(i), to, 0.2);
    // By the scene's constants the longest drop, from 500 to the first row's 300 at 300 a second,
    // takes 0.67 s.
    h.seconds(0.8);
  }
  // The 3 s waits match kRailSeconds, and the last 1.1 s passes kSettleSeconds, after which the
  // truck takes touches.
  void loadBothRows() {
    h.seconds(3.0);
    for (int i = 0; i < 3; ++i) drag(i, kBed);
    h.seconds(3.0);
    for (int i = 3; i < 6; ++i) drag(i, kBed);
    h.seconds(1.1);
  }
  float angle() { return truck->localEulerAngles().z; }

  engine::testing::Harness h;
  Util& util = Util::getInstance();
  engine::SceneObject* step = nullptr;
  engine::SceneObject* truck = nullptr;
  Scene* scene = nullptr;
  uint64_t endFrame = 0;
};

TEST(GameRepairGruboLoadingTest, BoxesDropIntoTheRowsNextPlaceWhicheverBoxItIs) {
  GruboLoading s;
  EXPECT_FALSE(s.scene->_isTouchEnable) << "the first row is arriving";
  s.h.seconds(3.0);
  ASSERT_TRUE(s.scene->_isTouchEnable);
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(s.at(p).x, Scene::railSlot(p).x, 1e-3f);
  EXPECT_EQ(s.loopingEffects(), 0) << "the rail sound stops with the rail";

  // A box released outside the bed goes back to its own slot.
  s.drag(1, {300.f, 200.f});
  // The release point is about 506 from the bed centre, far beyond kBedRadius 180; slot 1 is at
  // 322 - 128 = 194.
  EXPECT_NEAR(s.at(1).x, Scene::railSlot(1).x, 1e-3f);
  EXPECT_NE(s.box(1)->name(), "end");

  // Picked out of order to show that places fill by count: index 2 lands at x 639, index 0 at 753
  // and index 1 at 866, whatever the release point.
  const int order[] = {2, 0, 1};
  for (int k = 0; k < 3; ++k) {
    s.drag(order[k], kBed + engine::Vec2{40.f * k - 40.f, 20.f});
    EXPECT_EQ(s.box(order[k])->name(), "end");
    engine::Vec2 slot = Scene::bedSlot(0, k);
    EXPECT_NEAR(s.at(order[k]).x, slot.x, 1e-3f) << "placed " << k;
    EXPECT_NEAR(s.at(order[k]).y, slot.y, 1e-3f) << "placed " << k;
  }
  EXPECT_EQ(s.scene->_subStep, 1);
  EXPECT_FALSE(s.scene->_isTouchEnable) << "the second row is arriving";
  // A placed box cannot be picked again.
  s.h.seconds(3.0);
  // The second row has arrived by now, so touches are open and the refusal is due to the box being
  // placed.
  s.h.drag(s.at(2), {300.f, 300.f}, 0.2);
  s.h.seconds(0.5);
  EXPECT_NEAR(s.at(2).x, 639.f, 1e-3f) << "the first box placed stays";
  for (int i = 3; i < 6; ++i) s.drag(i, kBed);
  EXPECT_NEAR(s.at(5).y, Scene::bedSlot(1, 2).y, 1e-3f);
  EXPECT_EQ(s.scene->_subStep, 2);
}

TEST(GameRepairGruboLoadingTest, TheTiltGoesOnFromItsAngleAndEndsOnceWithCardThree) {
  GruboLoading s;
  s.loadBothRows();
  ASSERT_TRUE(s.scene->_isTouchEnable);
  EXPECT_EQ(s.box(0)->parent(), s.truck) << "the load tilts with the truck";

  // About 763 from the tilt centre, where kTiltRadius is 300.
  s.h.down({100.f, 600.f});  // outside the zone
  s.h.seconds(0.5);
  s.h.up();
  s.h.frame();
  EXPECT_FLOAT_EQ(s.angle(), 0.f);

  s.h.down(kTruck);
  s.h.seconds(1.0);
  s.h.up();
  s.h.frame();
  const float a = s.angle();
  EXPECT_GT(a, 0.f);
  EXPECT_LT(a, 40.f);
  EXPECT_EQ(s.loopingEffects(), 0);
  s.h.seconds(1.0);
  EXPECT_FLOAT_EQ(s.angle(), a) << "a release stops the truck at its angle";

  // A release lost while paused: the next press starts the tilt and its sound once.
  s.h.down(kTruck);
  // The press needs a frame to reach the scene before the pause begins.
  s.h.frame();
  s.util.isPause = true;
  s.h.up();
  s.h.frames(3);
  s.util.isPause = false;
  s.h.down(kTruck);
  uint64_t pressed = s.now();
  s.h.frame();
  EXPECT_LE(s.loopingEffects(), 1);
  ASSERT_TRUE(s.h.runUntil([&] { return s.scene->isSuccess(); }, 600));
  // With a at 20 this is (40 - 20) / 20 = 1 s, or 60 frames. It is only an upper bound, since the
  // hold before the pause may have tilted the truck past a.
  const float left = Scene::tiltSeconds(a) * 60.f;
  EXPECT_LE(static_cast<float>(s.now() - pressed), left + 3.f);
  EXPECT_FLOAT_EQ(s.angle(), 40.f);
  uint64_t done = s.now();
  s.h.frame();
  EXPECT_EQ(s.loopingEffects(), 0);
  EXPECT_EQ(s.sounds("snd_wumi_excited"), 1u);
  s.h.up();
  ASSERT_TRUE(s.h.runUntil([&] { return s.endFrame != 0; }, 600));
  // One second to the card and three more to the end make 240 frames.
  EXPECT_NEAR(static_cast<double>(s.endFrame - done), 4.0 * 60, 2.0);
  EXPECT_EQ(s.cards(), 1u);
}

TEST(GameRepairGruboLoadingTest, ASecondPressWithoutItsReleaseHoldsOneTiltAndOneSound) {
  GruboLoading s;
  s.loadBothRows();
  s.h.down(kTruck);
  s.h.seconds(0.5);
  const int first = s.scene->_rotateSndId;
  ASSERT_NE(first, -1);
  // A press told twice, its release never: the held tilt and its sound go before the new ones.
  s.scene->touchBegan();
  // A new id shows that the sound was replaced, not kept.
  EXPECT_NE(s.scene->_rotateSndId, first);
  EXPECT_EQ(s.loopingEffects(), 1);
  EXPECT_EQ(engine::tweensOf(Scene::TweenId::TRUCK_ROTATE).size(), 1u);
  s.h.seconds(0.5);
  s.h.up();
  s.h.frame();
  EXPECT_EQ(s.loopingEffects(), 0);
  EXPECT_FALSE(engine::isTweenRunning(Scene::TweenId::TRUCK_ROTATE));
  // Half a second before the second press and half a second after it give 10 + 10 degrees.
  EXPECT_NEAR(s.angle(), 20.f, 0.5f) << "one tilt at 20 degrees a second";
}

// From 30 degrees, (40 - 30) / 20 = 0.5 s; 55 would give -0.75 and is held at 0.
TEST(GameRepairGruboLoadingTest, TiltSecondsAreTwentyDegreesASecondAndNeverNegative) {
  struct Row {
    float a;
    float seconds;
  };
  for (const Row& r : {Row{0.f, 2.f}, Row{30.f, 0.5f}, Row{40.f, 0.f}, Row{55.f, 0.f}})
    EXPECT_FLOAT_EQ(Scene::tiltSeconds(r.a), r.seconds) << r.a;
}

}  // namespace
