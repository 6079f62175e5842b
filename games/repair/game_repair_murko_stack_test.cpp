/*
 * Drives the box puzzle with simulated touches in a small scene built in code, and checks
 * positions, scales, counts and timing frame by frame. The fixture builds the objects, binds and
 * starts the component, so each test begins with touches on and the boxes on the pile. Tests then
 * drag boxes by pile place and let the harness clock run for as long as the tweens need. The end
 * event is noted as a frame number, from which the delay is measured.
 */
#include "games/repair/game_repair_murko_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/rig_generator.h"
#include "engine/testing/harness.h"
#include "menus/game_scene.h"

namespace {

using Stack = GameRepairMurkoStack;

// Holds one running scene. The raw pointers refer to objects in the harness world, so they are
// good for as long as h lives.
class MurkoStack {
 public:
  MurkoStack() {
    engine::World& w = h.world();
    engine::SceneObject* camera = w.createObject("Main Camera");
    camera->setLocalPosition(engine::Vec3{0.f, 0.f, -10.f});
    // Util is shared by all tests in the process, so each fixture points it at its own camera and
    // game scene.
    Util::getInstance()._camera = camera->addComponent<engine::CameraView>();
    engine::SceneObject* host = w.createObject("GameScene");
    host->addComponent<GameScene>();
    Util::getInstance().gameSceneObj = host;

    engine::SceneObject* panel = w.createObject("panel");
    // 307 is half the design height of 614, so panel y 0 lies at the lower edge of the design and
    // not at the camera's centre.
    panel->setPosition(engine::Vec2{-512.f, -307.f});
    step = w.createObject("5", panel);
    // The cheer plays animation "2", so the rig must have it; one second is its length here.
    auto json = engine::RigGenerator::generateFromDescription(
        R"({"animations": {"1": 1.0, "2": 1.0}, "initial": "1"})");
    step->addChild("wumi_spine")
        ->addComponent<engine::SkeletonAnimation>(engine::parseSkeletonData(*json).data);
    engine::SceneObject* boxes = step->addChild("Box");
    for (int i = 1; i <= 3; ++i) {
      engine::SceneObject* b = boxes->addChild(std::to_string(i));
      b->addComponent<engine::SpriteRenderer>();
      // 100 is the resting scale to which the component returns a box after the pulse.
      b->setLocalScale(100.f);
    }
    shadow = boxes->addChild("shadow");
    engine::SceneObject* arrow = step->addChild("arrow");
    arrow->addComponent<engine::SpriteRenderer>();
    arrow->addComponent<MyProgress>();

    stack = step->addComponent<Stack>();
    stack->panel = panel;
    for (const char* name : {"narr_5", "snd_wumi_smile"})
      stack->soundObject.infoList.push_back(
          {name, engine::AudioClip::fromSamples(name, 8000, 1, std::vector<int16_t>(800))});
    // endFrame stays 0 until the event is raised, which the tests use as "not ended yet".
    stack->endScene.add([this] { endFrame = h.world().time().frameCount(); });
    EXPECT_TRUE(stack->makeStep());
    stack->startGame();
    h.frame();
  }

  // k is the pile place. The shuffle makes the child names useless for finding a box.
  engine::Vec2 at(int k) {
    return stack->_boxObjList[static_cast<size_t>(k)]->localPosition().xy();
  }
  void drag(int k, engine::Vec2 to) {
    h.drag(at(k), to, 0.2);
    // Long enough for either outcome: the 0.5 s landing or the much shorter slide home.
    h.seconds(0.6);
  }

  engine::testing::Harness h;
  engine::SceneObject* step = nullptr;
  engine::SceneObject* shadow = nullptr;
  Stack* stack = nullptr;
  uint64_t endFrame = 0;
};

TEST(GameRepairMurkoStackTest, BoxesGoInPileOrderAndMissesSlideBack) {
  MurkoStack s;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(s.at(k), Stack::boxStartPos(k));

  // Box 1 lies 140 from box 0, beyond the pick radius of 100, so this press holds nothing.
  s.drag(1, Stack::targetCentre(0));
  EXPECT_EQ(s.at(1), Stack::boxStartPos(1)) << "not its turn";
  EXPECT_EQ(s.stack->_successCnt, 0);

  // This point is about 300 from the target centre, twice the radius of 150.
  s.drag(0, {300.f, 100.f});
  EXPECT_EQ(s.at(0), Stack::boxStartPos(0)) << "released away from the target";

  // About 36 off the centre still counts as a hit, and the box must land exactly on its place all
  // the same.
  s.drag(0, Stack::targetCentre(0) + engine::Vec2{30.f, -20.f});
  EXPECT_EQ(s.at(0), Stack::boxEndPos(0)) << "it lands on its stack place";
  s.drag(1, Stack::targetCentre(1));
  EXPECT_EQ(s.at(1), Stack::boxEndPos(1));

  // The last box: the shadow under the pile hides while it is held and comes back after a miss.
  s.h.down(s.at(2));
  // down, move and up are sent apart here so that the shadow can be checked while the box is held.
  s.h.frame();
  EXPECT_FALSE(s.shadow->activeSelf());
  s.h.move({300.f, 100.f});
  s.h.frame();
  s.h.up();
  s.h.seconds(0.5);
  EXPECT_TRUE(s.shadow->activeSelf());
  EXPECT_EQ(s.at(2), Stack::boxStartPos(2));
}

TEST(GameRepairMurkoStackTest, TheThirdBoxCheersAndEndsThreeSecondsLaterWithoutACard) {
  MurkoStack s;
  for (int k = 0; k < 2; ++k) s.drag(k, Stack::targetCentre(k));
  // The drag helper is avoided for the last box: its extra 0.6 s would spoil the frame count taken
  // next.
  s.h.drag(s.at(2), Stack::targetCentre(2), 0.2);
  uint64_t placed = s.h.world().time().frameCount();
  EXPECT_TRUE(s.stack->isStacked());
  EXPECT_FALSE(s.stack->_isTouchEnable);
  ASSERT_TRUE(s.h.runUntil([&] { return s.endFrame != 0; }, 600));
  // 1 s to the cheer plus 2 s to the end gives 180 frames at 60 a second.
  EXPECT_NEAR(static_cast<double>(s.endFrame - placed), 3.0 * 60, 2.0);
  EXPECT_EQ(s.h.trace().count("sound", {{"clip", "snd_wumi_smile"}}), 1u);
  // This log line is how a card request shows in a scene without pictures; none may appear.
  EXPECT_EQ(s.h.trace().count("log", {{"text", "GameScene: card 3 has no picture"}}), 0u);
}

TEST(GameRepairMurkoStackTest, AHeldBoxPulsesOverItsTargetAndLandsFromAHundredAbove) {
  MurkoStack s;
  engine::SceneObject* b = s.stack->_boxObjList[0].get();
  s.h.down(s.at(0));
  s.h.frame();
  s.h.move(Stack::targetCentre(0));
  // Half of the 0.2 s growth, so the scale must be visibly above 100.
  s.h.seconds(0.1);
  EXPECT_GT(b->localScale().x, 100.5f) << "the pulse over its target";
  s.h.move({300.f, 100.f});
  s.h.frame();
  EXPECT_FLOAT_EQ(b->localScale().x, 100.f) << "away from the target the pulse stops";
  // Let go 40 above the target centre, to show that the fall starts from the centre and not from
  // the finger.
  s.h.move(Stack::targetCentre(0) + engine::Vec2{0.f, 40.f});
  s.h.seconds(0.3);
  s.h.up();
  s.h.frame();
  EXPECT_FLOAT_EQ(b->localScale().x, 100.f);
  EXPECT_FLOAT_EQ(s.at(0).x, Stack::boxEndPos(0).x);
  // One frame into the fall the box has hardly moved, so it must still be more than 50 above its
  // place.
  EXPECT_GT(s.at(0).y, Stack::boxEndPos(0).y + 50.f) << "it starts a hundred above its place";
  EXPECT_EQ(b->getComponent<engine::SpriteRenderer>()->sortingOrder, 1);
  s.h.seconds(Stack::kLandSeconds);
  EXPECT_EQ(s.at(0), Stack::boxEndPos(0));
  EXPECT_EQ(s.stack->_successCnt, 1);
  EXPECT_TRUE(s.stack->_isTouchEnable) << "the next box waits";
}

}  // namespace
