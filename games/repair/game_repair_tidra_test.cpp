// Tidra's own scenes on the built "repairtidra" pack, reached by skipping the steps before
// them: the insects' ways (drawn once, walked again and again the same way), the taps that
// count and catch, the clean picture and the step's end without a card; the wipe with Tidra at
// the finger and back, the board's end, Murko's visit during which touches do nothing, and
// the trash tapped into the bin one piece a press up to card 3.

#include "games/repair/game_repair_tidra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/my_skeleton.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "games/repair/game_repair_tidra_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

using Tidra = GameRepairTidra;

// Each test gets a new game and goes straight to the scene it checks through reach. The members
// are built in the order they are declared, so s must stay above child, which takes it in its
// constructor.
class TidraSceneTest : public ::testing::Test {
 protected:
  // Starts the pack and works through each earlier step, so on return the given step has started
  // and g points at the running game. It returns void because the ASSERT macros leave the function
  // they stand in with a plain return.
  void reach(int step) {
    ASSERT_TRUE(s.launch("RepairTidra")) << "the content build makes the packs";
    g = s.gameAs<Tidra>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(s.start());
    // The hunt is an own scene: it is played, the other steps are skipped.
    for (int before = 0; before < step; ++before) {
      ASSERT_TRUE(s.untilStarted(before));
      if (before == Tidra::kInsectStep)
        ASSERT_TRUE(child.catchInsects(*g));
      else
        s.endStep();
    }
    ASSERT_TRUE(s.untilStarted(step));
  }
  // Gives null once the insect's skeleton is gone. The helpers at and alphaOf use the result
  // unchecked, so they may only be asked about an insect that still exists.
  engine::SceneObject* insect(int i) const {
    engine::SkeletonAnimation* bug = g->_bugAnimationList[static_cast<size_t>(i)].get();
    return bug ? &bug->object() : nullptr;
  }
  engine::Vec2 at(int i) const { return insect(i)->localPosition().xy(); }
  float alphaOf(int i) const { return insect(i)->getComponent<MySkeleton>()->getAlpha(); }
  engine::Vec2 tidra() const { return g->_tidraAnimation->object().localPosition().xy(); }
  // Counts the trace's entries for one card, so zero means that card has not been shown up to now.
  size_t cards(int index) { return s.h.trace().count("card", {{"index", index}}); }

  RepairGameScene s{5};
  Tidra* g = nullptr;
  TidraPlayer child{s};
};

// The tolerance is inclusive and measured along the straight line between the points, not for x
// and y apart.
bool near(engine::Vec2 a, engine::Vec2 b, float tolerance = 1e-3f) {
  return engine::distance(a, b) <= tolerance;
}

// --- the insect hunt -------------------------------------------------------------------------

TEST_F(TidraSceneTest, EachInsectStartsOnItsOwnCellAndWalksTheEightOthersOffsetThenHome) {
  reach(Tidra::kInsectStep);
  ASSERT_EQ(g->_bugAnimationList.size(), 5u);
  ASSERT_EQ(g->_bugPathList.size(), 5u);
  // The three checked cells fix the spacing: 362 across and 207 up, so 150 + 362 = 512 and 100 +
  // 207 = 307 give the middle one, index 4.
  const std::vector<engine::Vec2> grid = g->gridCells();
  ASSERT_EQ(grid.size(), 9u);
  EXPECT_TRUE(near(grid[0], {150.f, 100.f}));
  EXPECT_TRUE(near(grid[4], {512.f, 307.f}));
  EXPECT_TRUE(near(grid[8], {874.f, 514.f}));

  // Homes are compared exactly. Two insects sharing a cell would fall together here and leave
  // fewer than five entries at the end.
  std::set<std::pair<float, float>> homes;
  for (int i = 0; i < Tidra::kBugCnt; ++i) {
    SCOPED_TRACE(i);
    const Tidra::BugPath& path = g->_bugPathList[static_cast<size_t>(i)];
    ASSERT_EQ(path.points.size(), 9u);
    ASSERT_EQ(path.pauses.size(), 9u);
    // The way closes with the insect's own cell, without an offset, which is why the loop over the
    // other points stops one short.
    const engine::Vec2 home = path.points.back();
    homes.insert({home.x, home.y});
    EXPECT_EQ(insect(i)->name(), "0");
    EXPECT_GE(path.speed, 300.f);
    EXPECT_LT(path.speed, 500.f);
    // Every other cell once, each moved right by 50..99 and up by 25..49 whole units.
    std::set<int> cells;
    for (size_t k = 0; k + 1 < path.points.size(); ++k) {
      int found = -1;
      for (int c = 0; c < 9; ++c) {
        // The window is 50 wide and 25 high, much less than the spacing of the cells, so a point
        // fits one cell at most. The point (572, 337) is (60, 30) from the middle cell and fits;
        // from cell 0 it is (422, 237) and does not.
        engine::Vec2 d = path.points[k] - grid[static_cast<size_t>(c)];
        if (d.x >= 50.f && d.x < 100.f && d.y >= 25.f && d.y < 50.f && d.x == std::floor(d.x) &&
            d.y == std::floor(d.y))
          found = c;
      }
      ASSERT_GE(found, 0) << "point " << k;
      EXPECT_FALSE(near(grid[static_cast<size_t>(found)], home));
      cells.insert(found);
    }
    // Eight points that each matched a cell other than home, with eight different matches, leave
    // no cell out and none visited twice.
    EXPECT_EQ(cells.size(), 8u);
    for (float pause : path.pauses) {
      EXPECT_GE(pause, 0.5f);
      EXPECT_LE(pause, 1.5f);
    }
  }
  EXPECT_EQ(homes.size(), 5u) << "five different cells";
}

// Where an insect stands still, in order, with the frame each stop begins, over the seconds.
struct Stop {
  engine::Vec2 at;
  uint64_t frame;
};
// Steps the game at 60 frames a second and notes a stop on the first frame that leaves the insect
// where the frame before had it. The shortest pause is half a second, 30 frames, so a stop inside
// the watched time is not missed.
std::vector<Stop> stops(RepairGameScene& s, engine::SceneObject* bug, double seconds) {
  std::vector<Stop> out;
  engine::Vec2 last = bug->localPosition().xy();
  for (int f = 0; f < static_cast<int>(seconds * 60.0); ++f) {
    s.h.frame();
    const engine::Vec2 now = bug->localPosition().xy();
    // The second condition keeps a long pause from being noted again on each of its frames: only a
    // place other than the last noted one counts as new.
    if (near(now, last) && (out.empty() || !near(out.back().at, now)))
      out.push_back({now, s.frameNow()});
    last = now;
  }
  return out;
}

TEST_F(TidraSceneTest, EveryRoundOfAnInsectRepeatsItsWayExactly) {
  reach(Tidra::kInsectStep);
  // The second insect is watched after the first one's three rounds are over, so its watch can
  // begin at another point of its way.
  for (int i : {0, 3}) {
    SCOPED_TRACE(i);
    const Tidra::BugPath& path = g->_bugPathList[static_cast<size_t>(i)];
    const float round = path.seconds();
    ASSERT_GT(round, 0.f);
    // Three rounds of stops, each the path's nine points in its order, wherever it starts,
    // and each stop a round after the same stop of the round before: the same speed and pauses.
    std::vector<Stop> seen = stops(s, insect(i), 3.0 * round + 1.0);
    ASSERT_GE(seen.size(), 27u);
    // Starts as an index past the end, so a first stop that matches no point is caught by the
    // assertion below.
    size_t first = path.points.size();
    for (size_t k = 0; k < path.points.size(); ++k)
      if (near(seen[0].at, path.points[k])) first = k;
    ASSERT_LT(first, path.points.size()) << "the first stop is a point of the way";
    // The index wraps around the way: if the first stop is point 4, stop 5 must be point (4 + 5) %
    // 9 = 0, the start of the list again.
    for (size_t n = 0; n < 27; ++n) {
      EXPECT_TRUE(near(seen[n].at, path.points[(first + n) % path.points.size()], 0.01f))
          << "stop " << n;
      // The first stop may have begun before the watch did.
      if (n < 10) continue;
      // Stop n - 9 is the same point one round earlier. From n = 10 on, the earlier one is stop 1
      // or later, so the uncertain frame of stop 0 is never used. The 1.5 frames allow for times
      // that fall between frames.
      EXPECT_NEAR(static_cast<double>(seen[n].frame - seen[n - 9].frame), round * 60.0, 1.5)
          << "stop " << n;
    }
    EXPECT_TRUE(engine::isTweenRunning(Tidra::BUG_MOVE + i));
  }
}

TEST_F(TidraSceneTest, TwoInsectsUnderTheFingerOnlyTheFirstCounts) {
  reach(Tidra::kInsectStep);
  // Their walks are killed first, since a running tween would carry them off the shared spot
  // before the tap.
  for (int i : {1, 2}) {
    engine::killTweens(Tidra::BUG_MOVE + i);
    insect(i)->setLocalPosition(engine::Vec2{300.f, 300.f});
  }
  s.h.tap({310.f, 300.f});
  EXPECT_EQ(insect(1)->name(), "1");
  EXPECT_EQ(insect(2)->name(), "0");
  s.h.tap({300.f, 385.f});
  EXPECT_EQ(insect(1)->name(), "1") << "81 away counts for none";
  EXPECT_EQ(insect(2)->name(), "0");
}

TEST_F(TidraSceneTest, ATappedInsectPalesAndWalksOnUntilItsThirdTapCatchesIt) {
  reach(Tidra::kInsectStep);
  const size_t blings = s.h.trace().count("sound", {{"clip", "twinkle_2"}});
  const float expected[] = {0.8f, 0.6f, 0.4f};
  for (int tap = 0; tap < 2; ++tap) {
    // The object's name is the tap counter: it goes from "0" to "1" and "2", and becomes "end" at
    // the catch.
    child.tapInsect(*g, 0);
    EXPECT_EQ(insect(0)->name(), std::to_string(tap + 1));
    s.h.frame();
    // Each tap takes 0.2 off the alpha, so two taps leave 0.6. The third brings 0.4, which is held
    // while the catch plays.
    EXPECT_NEAR(alphaOf(0), expected[tap], 1e-4f);
    EXPECT_TRUE(engine::isTweenRunning(Tidra::BUG_MOVE));
  }
  EXPECT_GT(s.h.trace().count("sound", {{"clip", "twinkle_2"}}), blings) << "a small sparkle";
  child.tapInsect(*g, 0);
  EXPECT_EQ(insect(0)->name(), "end");
  EXPECT_FALSE(engine::isTweenRunning(Tidra::BUG_MOVE)) << "its way stops";
  EXPECT_TRUE(engine::isTweenRunning(Tidra::BUG_MOVE + 1)) << "the others walk on";
  EXPECT_TRUE(g->_bugAnimationList[0]->isPlaying(Tidra::kCatchTrack, "2"));
  EXPECT_EQ(g->_successCnt, 1);
  const engine::Vec2 caught = at(0);
  s.h.seconds(0.5);
  EXPECT_TRUE(near(at(0), caught));
  EXPECT_NEAR(alphaOf(0), 0.4f, 1e-4f) << "until the catch has played";
  // Together with the half second before, this is 1.1 seconds after the catch, by when both the
  // catch animation and the fade must be over.
  s.h.seconds(0.6);
  EXPECT_NEAR(alphaOf(0), 0.f, 1e-4f) << "then it fades away";
  // A caught insect takes no more taps.
  s.h.tap(caught);
  EXPECT_EQ(g->_successCnt, 1);
}

TEST_F(TidraSceneTest, TheFifthCatchCleansThePictureAndEndsTheStepWithoutACard) {
  reach(Tidra::kInsectStep);
  ASSERT_TRUE(child.catchInsects(*g));
  // The moment of the last catch, from which the length of the step's ending is measured.
  const uint64_t done = s.frameNow();
  EXPECT_FALSE(g->_isTouchEnable);
  auto* dirty = g->_bgObj->findChild("dirty")->getComponent<engine::SpriteRenderer>();
  auto* clean = g->_bgObj->findChild("clean")->getComponent<engine::SpriteRenderer>();
  EXPECT_FLOAT_EQ(clean->alpha(), 0.f);
  EXPECT_FLOAT_EQ(dirty->alpha(), 1.f);
  s.h.seconds(1.1);
  EXPECT_NEAR(clean->alpha(), 1.f, 1e-4f);
  EXPECT_NEAR(dirty->alpha(), 0.f, 1e-4f);
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 60 * 5));
  // 270 frames are 4.5 seconds from the last catch to the step change.
  EXPECT_NEAR(static_cast<double>(s.frameNow() - done), 270.0, 3.0);
  for (int card = 1; card <= 5; ++card) EXPECT_EQ(cards(card), 0u);
  ASSERT_TRUE(s.untilStarted(Tidra::kInsectStep + 1));
  // The skeleton list is still full in the next step, so the ended tweens checked below are not
  // just the result of an emptied list.
  EXPECT_EQ(g->_bugAnimationList.size(), 5u);
  for (int i = 0; i < Tidra::kBugCnt; ++i)
    EXPECT_FALSE(engine::isTweenRunning(Tidra::BUG_MOVE + i)) << "no way outlives the step";
}

// --- the wipe --------------------------------------------------------------------------------

TEST_F(TidraSceneTest, TidraComesToTheFingerAnywhereAndSpringsBackOnRelease) {
  reach(Tidra::kWipeStep);
  EXPECT_TRUE(near(tidra(), Tidra::kTidraRest));
  s.h.down({900.f, 500.f});
  s.h.frame();
  // She is held 35 above the finger: a press at y 500 puts her at 535, and the same lift shows in
  // the checks that follow.
  EXPECT_TRUE(near(tidra(), {900.f, 535.f}, 0.5f)) << "a press far from her";
  EXPECT_TRUE(g->_tidraAnimation->isPlaying(Tidra::kTidraTrack, "2"));
  s.h.move({600.f, 300.f});
  s.h.frame();
  EXPECT_TRUE(near(tidra(), {600.f, 335.f}, 0.5f));
  s.h.up();
  s.h.frame();
  EXPECT_TRUE(engine::isTweenRunning(Tidra::TIDRA_BACK));
  EXPECT_TRUE(g->_tidraAnimation->isPlaying(Tidra::kTidraTrack, "1"));
  // About 0.1 s at 4000 units a second: a press a frame later catches her on the way.
  s.h.frame();
  EXPECT_FALSE(near(tidra(), Tidra::kTidraRest, 1.f));
  s.h.down({700.f, 200.f});
  s.h.frame();
  EXPECT_FALSE(engine::isTweenRunning(Tidra::TIDRA_BACK));
  EXPECT_TRUE(near(tidra(), {700.f, 235.f}, 0.5f));
  // A return tween that had survived the second press would pull her away from the finger within
  // this half second.
  s.h.seconds(0.5);
  EXPECT_TRUE(near(tidra(), {700.f, 235.f}, 0.5f)) << "she stays at the finger";
  s.h.up();
  s.h.seconds(0.3);
  EXPECT_TRUE(near(tidra(), Tidra::kTidraRest, 0.01f));
  // Pressing and releasing do not move the scene on; that takes the board's end.
  EXPECT_EQ(g->_subStep, 0);
}

TEST_F(TidraSceneTest, TheBoardsEndOpensTheBinAndMurkosVisitTakesNoTouches) {
  reach(Tidra::kWipeStep);
  SketchGame& board = *g->_sketchGame;
  ASSERT_TRUE(child.rub(*g, board));
  EXPECT_EQ(g->_subStep, 1);
  EXPECT_FALSE(g->_isTouchEnable);
  EXPECT_FALSE(board._isPlayEnable) << "drawing off";
  EXPECT_FALSE(board._darkObj.alive()) << "the cover cleared";
  EXPECT_TRUE(g->_recycleObj->findChild("open")->activeSelf());
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0) << "the paint loop stopped";
  // The board's end sends her home as a release does, so she must be at rest after the same 0.3
  // seconds.
  s.h.seconds(0.3);
  EXPECT_TRUE(near(tidra(), Tidra::kTidraRest, 0.01f));

  // Murko drives in and throws two, two more a loop later; touches do nothing meanwhile.
  ASSERT_TRUE(s.h.runUntil([&] { return g->_trashObjList.size() == 2; }, 60 * 5));
  const engine::Vec2 murko = g->_murkoAnimation->object().localPosition().xy();
  EXPECT_NEAR(murko.x, Tidra::kMurkoInX, 0.01f);
  EXPECT_EQ(s.sounds("snd_tidra_smile"), 1u);
  s.h.seconds(0.4);
  // The tap lands exactly on the piece, so only the switched-off touches can keep it in the list.
  s.h.tap(g->_trashObjList.front()->localPosition().xy());
  EXPECT_EQ(g->_trashObjList.size(), 2u) << "a piece tapped during the visit stays";
  EXPECT_EQ(g->_successCnt, 0);
  ASSERT_TRUE(s.h.runUntil([&] { return g->_trashObjList.size() == 4; }, 60 * 3));
  // Touches come back when the second loop of the throw has ended, after all four pieces were
  // thrown.
  ASSERT_TRUE(s.h.runUntil([&] { return g->_isTouchEnable; }, 60 * 3));
  EXPECT_EQ(s.sounds("snd_throw"), 4u);
  EXPECT_EQ(s.sounds("narr_5_2"), 1u);
  EXPECT_TRUE(g->_murkoAnimation->object().mirrored()) << "he turns to leave";
  // Each piece on its own landing place, in the order thrown.
  for (size_t k = 0; k < 4; ++k)
    EXPECT_TRUE(near(g->_trashObjList[k]->localPosition().xy(), g->_trashPosList[k], 0.01f));
  // A copy of the handle is kept and only asked whether its target lives, because the skeleton is
  // destroyed during the wait.
  engine::Ref<engine::SkeletonAnimation> leaving = g->_murkoAnimation;
  s.h.seconds(2.0);
  EXPECT_FALSE(leaving.alive()) << "off screen his skeleton goes";
}

TEST_F(TidraSceneTest, EachPressBinsOnePieceAndTheFourthEarnsCardThree) {
  reach(Tidra::kWipeStep);
  ASSERT_TRUE(child.rub(*g, *g->_sketchGame));
  ASSERT_TRUE(s.h.runUntil([&] { return g->_isTouchEnable; }, 60 * 10));
  ASSERT_EQ(g->_trashObjList.size(), 4u);
  // With offsets no landing place lies further right than 749, so this press is at least 251 away
  // from each of them.
  s.h.tap({1000.f, 40.f});
  EXPECT_EQ(g->_trashObjList.size(), 4u) << "a press on no piece";

  uint64_t done = 0;
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    // A binned piece leaves the list at once, so the front is the next one in each pass. The
    // handle lets the test see when the flying piece is destroyed.
    engine::Ref<engine::SceneObject> piece = g->_trashObjList.front();
    const engine::Vec2 from = piece->localPosition().xy();
    s.h.down(from);
    s.h.frame();
    // Taken after the frame that handled the press, when the flight begins. After the last pass it
    // holds the fourth press, which the cheer, the card and the step change are timed from.
    done = s.frameNow();
    s.h.up();
    s.h.frame();
    EXPECT_EQ(g->_successCnt, n);
    EXPECT_EQ(g->_trashObjList.size(), static_cast<size_t>(4 - n)) << "one piece a press";
    // A distance of 400 takes 0.4 seconds, or 24 frames. The 60-frame limit below therefore allows
    // for flights of up to 1000 units.
    const float flight = engine::distance(from, g->_recycleObj->localPosition().xy()) / 1000.f;
    ASSERT_TRUE(s.h.runUntil([&] { return !piece.alive(); }, 60));
    EXPECT_NEAR(static_cast<double>(s.frameNow() - done), flight * 60.0, 2.0)
        << "into the bin at 1000 units a second";
  }
  EXPECT_FALSE(g->_isTouchEnable);
  ASSERT_TRUE(s.h.runUntil([&] { return s.sounds("snd_wumi_excited") > 0; }, 200));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - done), 60.0, 2.0) << "the cheer a second on";
  auto cheer = s.h.trace().find("sound");
  // The trace holds all sounds of the play, so the cheer is picked out by its clip to check the
  // delay it was asked for with.
  for (const auto& e : cheer)
    if (e["clip"] == "snd_wumi_excited") {
      EXPECT_FLOAT_EQ(e["delay"].get<float>(), 0.8f);
    }
  EXPECT_TRUE(g->_wumiAnimation->isPlaying(Tidra::kWumiCheerTrack, "3"));
  ASSERT_TRUE(s.h.runUntil([&] { return cards(3) > 0; }, 200));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - done), 120.0, 3.0) << "card 3 two seconds on";
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 300));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - done), 300.0, 3.0) << "the next step 3 s later";
  EXPECT_EQ(cards(3), 1u);
}

}  // namespace
