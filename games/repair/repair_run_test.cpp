// The runner played headless on the built packs: hands off from the start to the finish, with
// presses at chosen moments, paused mid-run, and the vehicle's hold, tilt and zoom.

#include "games/repair/repair_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/util.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/render/renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/tweens.h"
#include "engine/ui/text.h"
#include "games/repair/repair_run_test_scene.h"

namespace {

// The stars whose collection has begun (a vehicle touched them: their collider went), each
// once, seen every frame while they fly into the vehicle.
class TouchedStars {
 public:
  void look(const Repair_Run& step) {
    for (const auto& ref : step.starObjList) {
      engine::SceneObject* star = ref.get();
      if (!star || star->getComponent<engine::CircleCollider>()) continue;
      if (seen_.insert({star->trackSlot(), star->trackGeneration()}).second) {
        ++count;
        if (star->name() == "star_up") ++up;
      }
    }
  }
  int count = 0;
  int up = 0;

 private:
  std::set<std::pair<uint32_t, uint32_t>> seen_;
};

size_t sounds(RepairRunTestScene& s, const char* clip) {
  return s.h.trace().count("sound", {{"clip", clip}});
}

std::string counterText(RepairRunTestScene& s) {
  engine::SceneObject* text = s.stepHolder->find("Record/Text");
  return text ? text->getComponent<engine::ui::Text>()->text : "";
}

void press(RepairRunTestScene& s) {
  s.h.down({512.f, 300.f});
  s.h.frame();
  s.h.up();
}

TEST(RepairRun, HandsOffTheVehicleCollectsStarsMeetsEachItemOnceAndFinishes) {
  // Seeds that between them give all four item orders.
  const uint64_t seeds[] = {1, 2, 3, 4, 5, 6};
  std::set<std::vector<std::string>> orders;
  for (uint64_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RepairRunTestScene s(seed);
    ASSERT_TRUE(s.ready());
    orders.insert(s.step->_itemKindList);
    EXPECT_NE(s.step->_itemKindList.back(), "boost");
    bool cheerShownAtEnd = false;
    s.step->endRepairEvent_Run.add(
        [&] { cheerShownAtEnd = s.car("3")->activeSelf() && !s.car("1")->activeSelf(); });
    s.h.frames(60);  // the blind fades out while the vehicle settles
    s.start();

    TouchedStars touched;
    size_t mostPieces = 0;
    size_t mostTweensOnAStar = 0;
    float smallestZoom = 1.f;
    int shot = 0;
    bool shoot = seed == seeds[0];
    ASSERT_TRUE(s.playToEnd([&] {
      touched.look(*s.step);
      mostPieces = std::max(mostPieces, s.pieceCount());
      smallestZoom = std::min(smallestZoom, s.run->localScale().x);
      for (const auto& star : s.step->starObjList)
        if (star)
          mostTweensOnAStar = std::max(mostTweensOnAStar, engine::tweensOf(star.get()).size());
      // A person looks at repair_run_NN.png: a run in pictures, one every three seconds.
      if (shoot && s.h.world().time().frameCount() % 180 == 0) {
        std::string name =
            "repair_run_" + std::string(shot < 10 ? "0" : "") + std::to_string(shot) + ".png";
        ++shot;
        auto path = (std::filesystem::current_path() / name).string();
        EXPECT_TRUE(s.h.world().service<engine::Renderer>().screenshot(path));
      }
    }));
    s.h.seconds(0.5);
    if (shoot) {
      auto path = (std::filesystem::current_path() / "repair_run_finish.png").string();
      EXPECT_TRUE(s.h.world().service<engine::Renderer>().screenshot(path));
      ::testing::Test::RecordProperty("screenshots", path);
    }
    s.h.seconds(3);  // the end is raised once, whatever comes after

    EXPECT_EQ(s.ended, 1);
    EXPECT_TRUE(cheerShownAtEnd) << "the end comes as the cheering vehicle shows";
    EXPECT_EQ(sounds(s, "snd_bomb"), 1u);
    EXPECT_EQ(sounds(s, "snd_run_spring"), 1u);
    EXPECT_EQ(sounds(s, "snd_run_tire"), 1u);
    EXPECT_EQ(sounds(s, "snd_run_star_big"), 1u);
    EXPECT_EQ(counterText(s), "X " + std::to_string(touched.count + Repair_Run::kSkyBonus))
        << "every star touched counts once, the spring 20";
    EXPECT_GE(touched.count - touched.up, 75) << "most of the 101 ground stars";
    EXPECT_LE(mostPieces, 2u);
    EXPECT_LE(mostTweensOnAStar, 1u) << "one pull per star";
    EXPECT_NEAR(smallestZoom, 0.5f, 0.01f) << "the spring lifts the vehicle out of the view";
    float course = 6.f * Repair_Run::kPieceLength + Repair_Run::kFinishOffset;
    EXPECT_NEAR(s.ground()->localPosition().x, -course, 12.f);
    EXPECT_NEAR(s.stepHolder->find("Gage/circle")->localPosition().x, 686.f, 1.f);
    EXPECT_EQ(s.car("3")->localPosition().x, Repair_Run::kFinishX);
    EXPECT_FALSE(s.stepHolder->find("Run/Ground/Star")) << "the big star is gone after its bonus";
    EXPECT_EQ(sounds(s, "narr_run"), 1u);
    EXPECT_EQ(sounds(s, "snd_jump"), 3u) << "hands off: only the finish's three jumps";
  }
  EXPECT_EQ(orders.size(), 4u);
}

// Where a raised star of piece 0 is, ahead of the vehicle.
float upStarAhead(RepairRunTestScene& s) {
  engine::SceneObject* star = s.piece(0)->findChild("star_up");
  return star ? s.inHolder(star).x - Repair_Run::kCarX : -1e9f;
}

TEST(RepairRun, RaisedStarsAreTakenOnlyByAJumpAndPressesInTheAirAreIgnored) {
  for (bool jump : {false, true}) {
    SCOPED_TRACE(jump ? "jumping" : "driving");
    RepairRunTestScene s(7);
    ASSERT_TRUE(s.ready());
    s.h.frames(60);
    s.start();
    TouchedStars touched;
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        s.h.frame();
        touched.look(*s.step);
      }
    };
    // The vehicle is high enough a quarter of a second after the press.
    ASSERT_TRUE(s.h.runUntil([&] {
      touched.look(*s.step);
      return upStarAhead(s) < 160.f;
    }));
    if (jump) {
      press(s);
      EXPECT_TRUE(s.step->_isJump);
      for (int wait : {18, 30}) {  // rising, then falling: both ignored
        frames(wait);
        press(s);
      }
    }
    frames(90);
    EXPECT_EQ(touched.up, jump ? 1 : 0);
    EXPECT_EQ(sounds(s, "snd_jump"), jump ? 1u : 0u);
    EXPECT_FALSE(s.step->_isJump) << "landed";
    EXPECT_EQ(s.holder()->name(), "Car");
    if (jump) {
      press(s);
      EXPECT_EQ(sounds(s, "snd_jump"), 2u) << "after the landing a press jumps again";
    }
  }
}

TEST(RepairRun, AJumpOverAHillLands) {
  // Seed 2 starts on a piece with a hill in its first screen.
  RepairRunTestScene s(2);
  ASSERT_TRUE(s.ready());
  engine::SceneObject* hill = s.piece(0)->findChild("hill");
  ASSERT_TRUE(hill);
  s.h.frames(60);
  s.start();
  ASSERT_TRUE(s.h.runUntil([&] { return s.inHolder(hill).x - Repair_Run::kCarX < 350.f; }));
  press(s);
  bool overTheHill = false;
  ASSERT_TRUE(s.h.runUntil(
      [&] {
        overTheHill |= std::abs(s.inHolder(hill).x - Repair_Run::kCarX) < 50.f && s.step->_isJump;
        return !s.step->_isJump;
      },
      180));
  EXPECT_TRUE(overTheHill);
  EXPECT_EQ(s.holder()->name(), "Car");
  press(s);
  EXPECT_TRUE(s.step->_isJump) << "the next press jumps";
}

TEST(RepairRun, AJumpThatLandsWhileTheVehicleRollsOverTheFinishStillEnds) {
  RepairRunTestScene s(4);
  ASSERT_TRUE(s.ready());
  s.h.frames(60);
  s.start();
  float mark = 6.f * Repair_Run::kPieceLength + Repair_Run::kFinishOffset;
  // 0.6 s before the finish: the landing comes in the middle of the second's roll.
  ASSERT_TRUE(s.h.runUntil([&] { return s.ground()->localPosition().x <= -(mark - 270.f); }));
  ASSERT_FALSE(s.step->_isJump);
  press(s);
  ASSERT_TRUE(s.h.runUntil([&] { return s.step->_isFinish; }, 60));
  EXPECT_TRUE(s.step->_isJump);
  ASSERT_TRUE(s.h.runUntil([&] { return !s.step->_isJump; }, 60)) << "landed while rolling";
  EXPECT_EQ(s.ended, 0);
  EXPECT_TRUE(s.h.runUntil([&] { return s.ended == 1; }, 60));
}

TEST(RepairRun, ALandingArmedOnTheGroundEndsTheJumpAtOnce) {
  // The spring met by the boost vehicle arms the landing at once, while it drives on the
  // ground: no contact begins then, so the jump must end there and then.
  RepairRunTestScene s(1);
  ASSERT_TRUE(s.ready());
  s.h.frames(60);
  s.start();
  s.h.seconds(1);
  s.step->setBoost();
  s.h.seconds(0.5);
  ASSERT_TRUE(s.step->getCarObj()->getComponent<engine::PhysicsBody>());
  s.step->setSkyJump();
  EXPECT_FALSE(s.step->_isJump);
  EXPECT_EQ(s.holder()->name(), "Car");
  press(s);
  EXPECT_EQ(sounds(s, "snd_jump"), 1u) << "presses work on";
}

TEST(RepairRun, APauseHoldsTheGroundTheSkeletonsAndTheTweens) {
  RepairRunTestScene s(3);
  ASSERT_TRUE(s.ready());
  s.h.frames(60);
  s.start();
  s.h.seconds(10);
  struct Snapshot {
    float ground, bird, gage, trackTime;
    int stars;
    bool operator==(const Snapshot&) const = default;
  };
  auto snapshot = [&] {
    engine::SceneObject* bird = s.run->find("Bg/bird");
    auto* skeleton = s.step->getCarObj()->getComponent<engine::SkeletonAnimation>();
    return Snapshot{s.ground()->localPosition().x, bird ? bird->localPosition().x : 0.f,
                    s.stepHolder->find("Gage/circle")->localPosition().x,
                    skeleton->current(0) ? skeleton->current(0)->trackTime() : -1.f,
                    s.step->_successCnt};
  };
  Util::getInstance().pauseAll();
  s.h.frame();
  Snapshot before = snapshot();
  size_t jumps = sounds(s, "snd_jump");
  press(s);  // the host's pause takes no presses
  s.h.seconds(5);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(sounds(s, "snd_jump"), jumps);
  Util::getInstance().resumeAll(false);
  s.h.seconds(1);
  EXPECT_LT(s.ground()->localPosition().x, before.ground);
  EXPECT_TRUE(s.playToEnd());
}

TEST(RepairRun, HoldsTheVehicleTiltsNoFurtherThan40AndZoomsOutWithItsHeight) {
  RepairRunTestScene s(1);
  ASSERT_TRUE(s.ready());
  engine::SceneObject* car = s.car("1");
  // Held where the case puts it: no gravity, nothing pushes it.
  car->getComponent<engine::PhysicsBody>()->bodyType = engine::BodyType::Kinematic;
  struct Case {
    float y, tilt;
    float zoom, tiltAfter;
  };
  const Case cases[] = {
      {300.f, 50.f, 1.f, 40.f},     {675.f, 320.f, 0.75f, 320.f},
      {899.9f, 300.f, 0.5f, 320.f}, {1000.f, 10.f, 0.5f, 10.f},  // from 900 on it stays
      {449.f, 0.f, 1.f, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("y " + std::to_string(c.y));
    car->setLocalPosition(engine::Vec2{500.f, c.y});
    car->setLocalRotationZ(c.tilt);
    s.h.frame();
    EXPECT_EQ(car->localPosition().x, Repair_Run::kCarX);
    EXPECT_NEAR(s.run->localScale().x, c.zoom, 1e-3f);
    EXPECT_NEAR(car->localRotationZ(), c.tiltAfter, 1e-3f);
  }
}

}  // namespace
