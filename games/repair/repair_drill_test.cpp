// The drill played headless: the bolts ride on their bones, a tap picks the nearest bolt within
// 100 of its tap point, the bolts come out one at a time in the order tapped, and the step ends
// 3 s after the last one is out.

#include "games/repair/repair_drill.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/sprite_renderer.h"
#include "games/repair/repair_test_scene.h"

namespace {

class DrillTest : public ::testing::Test {
 protected:
  RepairTestScene s;
  Repair_Drill* drill = nullptr;
  int ends = 0;
  uint64_t endFrame = 0;

  // Shown and bound; touch on once the game has started the step.
  void start(const char* name = "Drill", float addBoltPosY = 0.f) {
    ASSERT_TRUE(s.play({name}));
    drill = s.step<Repair_Drill>();
    ASSERT_TRUE(drill);
    drill->addBoltPosY = addBoltPosY;  // as Velta's game writes it, before the first frame
    drill->endRepairEvent_Drill.add([this] {
      ++ends;
      endFrame = s.frameNow();
    });
    ASSERT_TRUE(s.untilTouchOn());
  }
  // The vehicle in its setup pose, so that the bolts stand still.
  void holdVehicle() {
    engine::SkeletonAnimation* vehicle =
        drill->targetObj->getComponent<engine::SkeletonAnimation>();
    vehicle->clearTracks();
    vehicle->setToSetupPose();
    s.h.frame();
  }
  engine::SceneObject* bolt(size_t i) const { return drill->_boltObjList[i].get(); }
  engine::Vec2 boltAt(size_t i) const { return *drill->boltPosition(i); }
  engine::SkeletonAnimation* spine(size_t i) const {
    return bolt(i)->findChild("spine")->getComponent<engine::SkeletonAnimation>();
  }
  void tap(engine::Vec2 p) {
    s.h.down(p);
    s.h.frame();
    s.h.up();
    s.h.frame();
  }
};

TEST_F(DrillTest, BoltsFollowTheirBonesWithTheGamesOffset) {
  start("Drill", -2.f);
  engine::SkeletonAnimation* vehicle = drill->targetObj->getComponent<engine::SkeletonAnimation>();
  ASSERT_EQ(drill->_boltObjList.size(), 4u);
  auto expectOnBones = [&](const char* when) {
    for (size_t i = 0; i < 4; ++i) {
      engine::Bone* bone = vehicle->bone("hole" + std::to_string(i + 1));
      engine::Vec2 expected = bone->worldPosition() * 100.f + engine::Vec2{0.f, -2.f};
      EXPECT_NEAR(bolt(i)->localPosition().x, expected.x, 1e-3f) << when << " bolt " << i;
      EXPECT_NEAR(bolt(i)->localPosition().y, expected.y, 1e-3f) << when << " bolt " << i;
      if (bolt(i)->name() == "drill") continue;
      EXPECT_NEAR(bolt(i)->localRotationZ(), engine::normalizeAngle360(bone->worldRotation()),
                  1e-3f)
          << when << " bolt " << i;
    }
  };
  expectOnBones("idle");
  // The vehicle tilts while a bolt is drilled: the others turn with their bones, the drilled
  // one keeps the angle it had.
  tap(boltAt(0) + engine::Vec2{0.f, Repair_Drill::kTapLift});
  float kept = bolt(0)->localRotationZ();
  s.h.frames(9);
  EXPECT_NE(bolt(1)->localRotationZ(), 0.f) << "the drill animation turns the body";
  expectOnBones("tilting");
  EXPECT_EQ(bolt(0)->localRotationZ(), kept);
}

// The tap point lies 50 above the bolt; the nearest within 100 is drilled, ties to the later.
TEST(DrillTap, TheNearestBoltWithin100OfItsTapPointIsDrilled) {
  struct Case {
    const char* what;
    size_t from;          // the bolt the tap is placed from
    engine::Vec2 offset;  // from that bolt's position
    int expected;         // the bolt drilled, -1 none
  };
  const float lift = Repair_Drill::kTapLift;
  const float half = 37.5f;  // half the distance between neighbouring bolts
  const std::vector<Case> cases = {
      {"exactly 100 left of the tap point", 0, {-100.f, lift}, 0},
      {"100.5 left of the tap point", 0, {-100.5f, lift}, -1},
      {"120 above the bolt: 70 from the tap point", 0, {0.f, 120.f}, 0},
      {"120 below the bolt: 170 from the tap point", 0, {0.f, -120.f}, -1},
      {"halfway between two bolts: the later", 0, {half, lift}, 1},
      {"nearer the first of two", 0, {half - 5.f, lift}, 0},
      {"nearer the second of two", 0, {half + 5.f, lift}, 1},
  };
  for (const Case& c : cases) {
    RepairTestScene s;
    ASSERT_TRUE(s.play({"Drill"}));
    auto* drill = s.step<Repair_Drill>();
    ASSERT_TRUE(s.untilTouchOn());
    engine::SkeletonAnimation* vehicle =
        drill->targetObj->getComponent<engine::SkeletonAnimation>();
    vehicle->clearTracks();
    vehicle->setToSetupPose();
    s.h.frame();
    s.h.down(*drill->boltPosition(c.from) + c.offset);
    s.h.frame();
    for (size_t i = 0; i < drill->_boltObjList.size(); ++i)
      EXPECT_EQ(drill->_boltObjList[i]->name() == "drill", static_cast<int>(i) == c.expected)
          << c.what << ": bolt " << i;
    EXPECT_EQ(drill->_isTouchEnable, c.expected < 0) << c.what;
  }
}

TEST_F(DrillTest, BoltsComeOutInTapOrderAndTheStepEnds3sAfterTheLast) {
  start();
  holdVehicle();
  auto* drillPicture = drill->_drillObj->getComponent<engine::SpriteRenderer>();
  const std::vector<size_t> order = {2, 0, 3, 1};
  uint64_t lastOut = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    size_t i = order[k];
    ASSERT_TRUE(s.h.runUntil([&] { return drill->_isTouchEnable; }, 300));
    tap(boltAt(i) + engine::Vec2{0.f, Repair_Drill::kTapLift});
    ASSERT_EQ(bolt(i)->name(), "drill");
    EXPECT_FALSE(bolt(i)->findChild("sprite")) << "the bolt head goes";
    EXPECT_TRUE(spine(i)->rendererEnabled);
    EXPECT_EQ(spine(i)->sortingOrder, 4 + static_cast<int>(k)) << "later bolts draw above";
    EXPECT_FALSE(drillPicture->enabled());
    // A tap on a bolt already out, or while one is drilled, does nothing.
    if (k > 0) {
      tap(boltAt(order[k - 1]) + engine::Vec2{0.f, Repair_Drill::kTapLift});
      EXPECT_EQ(bolt(order[k - 1])->name(), "end");
    }
    if (k == 1) {
      s.h.seconds(0.3);
      s.shot("repair_drill");
    }
    ASSERT_TRUE(s.h.runUntil([&] { return bolt(i)->name() == "end"; }, 300));
    lastOut = s.frameNow();
    EXPECT_EQ(drill->_successCnt, static_cast<int>(k + 1));
    EXPECT_EQ(drill->_isTouchEnable, k + 1 < order.size());
    EXPECT_TRUE(drillPicture->enabled());
  }
  EXPECT_EQ(s.sounds("snd_drill", {{"volume", Repair_Drill::kDrillVolume}}), 4u);
  s.h.seconds(3.5);
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(static_cast<double>(endFrame - lastOut), 180.0, 1.0);
  // A twinkle for each bolt 1.7 s after its tap, the big sparkle 1 s after the last bolt.
  std::vector<engine::Json> twinkles = s.h.trace().find("sound", {{"clip", "twinkle_1"}});
  ASSERT_EQ(twinkles.size(), 5u);
  EXPECT_NEAR(static_cast<double>(twinkles.back()["frame"].get<uint64_t>() - lastOut), 60.0, 1.0);
}

TEST(DrillVelta, OnlyVeltasDrillHidesThePlateOfEachBoltDrilled) {
  for (const char* name : {"Drill", "Drill_Velta"}) {
    RepairTestScene s;
    ASSERT_TRUE(s.play({name}));
    auto* drill = s.step<Repair_Drill>();
    ASSERT_TRUE(s.untilTouchOn());
    engine::SkeletonAnimation* vehicle =
        drill->targetObj->getComponent<engine::SkeletonAnimation>();
    auto plateAlphas = [&] {
      std::vector<float> out;
      for (int k = 1; k <= 4; ++k)
        if (engine::Slot* plate = vehicle->slot("img" + std::to_string(k)))
          out.push_back(plate->alpha());
      return out;
    };
    std::vector<float> before = plateAlphas();
    s.h.down(*drill->boltPosition(1) + engine::Vec2{0.f, Repair_Drill::kTapLift});
    s.h.frame();
    s.h.up();
    ASSERT_TRUE(s.h.runUntil([&] { return drill->_boltObjList[1]->name() == "end"; }, 300));
    if (!drill->isVelta) {
      EXPECT_EQ(plateAlphas(), before) << name;
      continue;
    }
    ASSERT_EQ(before, (std::vector<float>{1.f, 1.f, 1.f, 1.f}));
    EXPECT_EQ(plateAlphas(), (std::vector<float>{1.f, 0.f, 1.f, 1.f}));
  }
}

TEST(DrillContent, WithoutBoltsTheStepEndsAtItsStart) {
  RepairTestScene s;
  s.game->beforeShow = [](engine::SceneObject& step) {
    step.getComponent<Repair_Drill>()->boltCnt = 0;
  };
  ASSERT_TRUE(s.play({"Drill"}));
  int ends = 0;
  s.step<Repair_Drill>()->endRepairEvent_Drill.add([&] { ++ends; });
  s.h.seconds(1.0 + 3.5);
  EXPECT_EQ(ends, 1);
}

}  // namespace
