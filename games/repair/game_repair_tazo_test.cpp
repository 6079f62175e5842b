// Tazo's own scenes on the built "repairtazo" pack, each reached by skipping the steps before
// it: the parts and the bolt (only the first part before the bolt, the flight home and the hint
// pulse again, the drill, where the parts settle, the step end), the machine (one repair at a
// time, a repaired item left alone, the cover and the step end without a card) and the cat
// rescue (every active marker free or held by one visit, a caught cat's marker out of use for
// good, the ways in by marker name, the catch test, the helicopter on the screen, five cats and
// card 3, and nothing of the scene running on once its step has gone).

#include "games/repair/game_repair_tazo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

using G = GameRepairTazo;

engine::Vec2 pos(const engine::SceneObject* o) {
  return o->localPosition().xy();
}

class TazoSceneTest : public ::testing::Test {
 protected:
  void launchTo(int step) {
    ASSERT_TRUE(s.launch("RepairTazo")) << "the content build makes the packs";
    g = s.gameAs<G>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(s.start());
    // The own scenes before it are left as if played.
    for (int k = 0; k < step; ++k) {
      ASSERT_TRUE(s.untilStarted(k)) << k;
      if (g->table().kind(k) == RepairStepKind::Own)
        g->callBackWithType(G::CALL_TYPE::NEXT_STEP);
      else
        s.endStep();
    }
    ASSERT_TRUE(s.untilStarted(step));
  }
  size_t sounds(const std::string& clip) { return s.sounds(clip); }
  size_t cards() { return s.h.trace().count("card"); }
  // Frames until the step change starts; -1 when it does not within maxFrames.
  int framesUntilChange(int maxFrames) {
    const uint64_t from = s.frameNow();
    if (!s.h.runUntil([&] { return g->isChanging(); }, maxFrames)) return -1;
    return static_cast<int>(s.frameNow() - from);
  }

  RepairGameScene s;
  G* g = nullptr;
};

// --- the parts and the bolt ------------------------------------------------------------------

class TazoPartsTest : public TazoSceneTest {
 protected:
  void SetUp() override { launchTo(G::kPartsStep); }
  engine::SceneObject* part(int i) { return g->_stickerStartObjList[static_cast<size_t>(i)].get(); }
  engine::SceneObject* outline(int i) { return g->_stickerEndObjList[static_cast<size_t>(i)].get(); }
  int order(int i) { return part(i)->getComponent<engine::SpriteRenderer>()->sortingOrder; }
  void drag(int i, engine::Vec2 to) {
    s.h.down(pos(part(i)));
    s.h.frame();
    s.h.move(to);
    s.h.frame();
    s.h.up();
    s.h.frame();
  }
  void untilTouch() { ASSERT_TRUE(s.h.runUntil([&] { return g->_isTouchEnable; }, 600)); }
};

TEST_F(TazoPartsTest, BeforeTheBoltOnlyTheFirstPartGoesHomeAndADroppedPartFliesBack) {
  // Parts "2" and "3" over their hidden outlines never pulse and fly home.
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    s.h.down(pos(part(i)));
    s.h.frame();
    s.h.move(pos(outline(i)));
    s.h.frame();
    EXPECT_FALSE(engine::isTweenRunning(G::MOVE_SCALE));
    EXPECT_EQ(order(i), G::kDragOrder[static_cast<size_t>(i)]);
    s.h.up();
    s.h.seconds(0.5);
    EXPECT_EQ(part(i)->name(), std::to_string(i + 1));
    EXPECT_EQ(pos(part(i)), G::kHomePos[static_cast<size_t>(i)]);
    EXPECT_EQ(order(i), G::kRestOrder);
  }

  // Part "1" let go 400 from home flies back at 4000 a second: a tenth of a second.
  const engine::Vec2 home = G::kHomePos[0];
  drag(0, home + engine::Vec2{400.f, 0.f});
  EXPECT_EQ(order(0), 3) << "on its way home";
  EXPECT_TRUE(engine::isTweenRunning(G::START_BACK));
  EXPECT_TRUE(engine::isTweenRunning(G::START_SCALE_SEQUENCE));
  s.h.frames(5);
  EXPECT_NE(pos(part(0)), home);
  s.h.frames(3);
  EXPECT_EQ(pos(part(0)), home);
  EXPECT_EQ(order(0), G::kRestOrder);
  // The hint pulse again 2 s after the release; a press in between cancels the wait.
  EXPECT_FALSE(engine::isTweenRunning(G::START_SCALE));
  s.h.seconds(1.0);
  drag(0, home + engine::Vec2{0.f, 300.f});
  s.h.down(pos(part(0)) + engine::Vec2{0.f, -30.f});
  s.h.frame();
  EXPECT_FALSE(engine::isTweenRunning(G::START_BACK)) << "the press stops the flight";
  EXPECT_FALSE(engine::isTweenRunning(G::START_SCALE_SEQUENCE));
  s.h.move(home);
  s.h.frame();
  s.h.up();
  s.h.seconds(1.9);
  EXPECT_FALSE(engine::isTweenRunning(G::START_SCALE));
  s.h.seconds(0.2);
  EXPECT_EQ(engine::tweensOf(G::START_SCALE).size(), 3u) << "each part not placed pulses";
  EXPECT_EQ(g->_subStep, 0);
}

TEST_F(TazoPartsTest, ThePartsTheBoltAndThePropeller) {
  // Part "1" onto its outline: it settles there, the bolt shows and waits for the drill.
  const engine::Vec2 first = pos(outline(0));
  s.h.down(pos(part(0)));
  s.h.frame();
  s.h.move(first + engine::Vec2{60.f, 40.f});
  s.h.frame();
  EXPECT_TRUE(engine::isTweenRunning(G::MOVE_SCALE)) << "the hover pulse over the outline";
  s.h.up();
  s.h.frame();
  EXPECT_EQ(part(0)->name(), "end");
  EXPECT_EQ(pos(part(0)), first);
  EXPECT_FALSE(outline(0)->activeSelf());
  EXPECT_FALSE(g->_isTouchEnable);
  EXPECT_EQ(g->_subStep, 1);
  s.h.seconds(0.5);
  EXPECT_FALSE(g->_boltObj->activeSelf());
  s.h.seconds(0.2);
  EXPECT_TRUE(g->_boltObj->activeSelf());
  untilTouch();
  EXPECT_EQ(order(0), 3);
  EXPECT_FALSE(engine::isTweenRunning(G::START_SCALE_SEQUENCE)) << "no pulse while the bolt waits";

  // Presses away from the bolt, on a part too, do nothing.
  const size_t drills = sounds("snd_drill");
  for (engine::Vec2 at : {pos(part(1)), G::kBoltPos + engine::Vec2{0.f, 120.f}}) {
    s.h.tap(at);
    s.h.frame();
  }
  EXPECT_EQ(sounds("snd_drill"), drills);
  EXPECT_EQ(pos(part(1)), G::kHomePos[1]);
  EXPECT_TRUE(g->_isTouchEnable);
  s.h.seconds(3.0);
  EXPECT_FALSE(engine::isTweenRunning(G::START_SCALE));

  // The drill: the other outlines show, and the parts take touches 1.5 s after the drilling.
  s.h.tap(G::kBoltPos + engine::Vec2{50.f, 50.f});
  EXPECT_EQ(sounds("snd_drill"), drills + 1);
  EXPECT_FALSE(g->_boltObj->activeSelf());
  EXPECT_FALSE(g->_isTouchEnable);
  ASSERT_TRUE(s.h.runUntil([&] { return g->_subStep == 2; }, 300));
  const uint64_t drilled = s.frameNow();
  EXPECT_FALSE(outline(1)->activeSelf());
  untilTouch();
  EXPECT_NEAR(static_cast<double>(s.frameNow() - drilled), 90.0, 2.0);
  EXPECT_TRUE(outline(1)->activeSelf());
  EXPECT_TRUE(outline(2)->activeSelf());
  EXPECT_TRUE(engine::isTweenRunning(G::START_SCALE));

  // Part "2" settles above its outline, "3" on its own; both end at order 6.
  drag(1, pos(outline(1)) + engine::Vec2{-50.f, 0.f});
  EXPECT_EQ(pos(part(1)), G::kPart2Placed);
  EXPECT_EQ(order(1), 6);
  EXPECT_EQ(g->_successCnt, 1);
  EXPECT_TRUE(g->_isTouchEnable);
  const size_t cheers = sounds("snd_sticker_success");
  drag(2, pos(outline(2)));
  const uint64_t last = s.frameNow();
  EXPECT_EQ(pos(part(2)), pos(outline(2)));
  EXPECT_EQ(order(2), 6);
  EXPECT_FALSE(g->_isTouchEnable);
  const int change = framesUntilChange(400);
  EXPECT_NEAR(static_cast<double>(s.frameNow() - last), 270.0, 2.0) << "4.5 s after the release";
  EXPECT_GT(change, 0);
  EXPECT_EQ(sounds("snd_sticker_success"), cheers + 4);
  EXPECT_TRUE(g->_propellerAnimation->rendererEnabled);
  EXPECT_TRUE(g->_propellerAnimation->isPlaying(G::kPropellerTrack, "1"));
  for (int i = 0; i < G::kParts; ++i) EXPECT_FALSE(part(i)->activeSelf());
  EXPECT_EQ(cards(), 1u) << "only the scan's card: the parts give none";
}

// --- the machine -----------------------------------------------------------------------------

class TazoMachineTest : public TazoSceneTest {
 protected:
  void SetUp() override {
    launchTo(G::kMachineStep);
    machine = g->_machineObj.get();
    ASSERT_NE(machine, nullptr);
    items = g->_itemObjList;
    ASSERT_EQ(items.size(), static_cast<size_t>(G::kItems));
  }
  engine::SkeletonAnimation* working() {
    return machine->findChild("spine")->getComponent<engine::SkeletonAnimation>();
  }

  engine::SceneObject* machine = nullptr;
  std::vector<engine::Ref<engine::SceneObject>> items;
};

TEST_F(TazoMachineTest, OneRepairAtATimeAndTheFifthClosesTheCover) {
  s.h.tap({1000.f, 300.f});
  EXPECT_EQ(g->_selectedIdx, -1);
  EXPECT_TRUE(g->_isTouchEnable);

  const size_t cardsBefore = cards();
  int repaired = 0;
  for (int k : {2, 0, 4, 1, 3}) {
    SCOPED_TRACE(k);
    engine::SceneObject* item = items[static_cast<size_t>(k)].get();
    const size_t drills = sounds("snd_drill");
    s.h.tap(pos(item) + engine::Vec2{40.f, -40.f});
    EXPECT_EQ(sounds("snd_drill"), drills + 1);
    auto drill = s.h.trace().find("sound");
    EXPECT_NEAR(drill.back()["volume"].get<float>(), G::kDrillVolume, 1e-4f);
    EXPECT_FALSE(g->_isTouchEnable);
    EXPECT_FALSE(machine->findChild("sprite")->activeSelf());
    EXPECT_EQ(pos(machine->findChild("spine")), pos(item) + G::kMachineOffset);
    EXPECT_TRUE(working()->rendererEnabled);
    // No second repair while this one runs.
    if (repaired < G::kItems - 1) {
      s.h.tap(pos(items[static_cast<size_t>(k == 0 ? 1 : 0)].get()));
      EXPECT_EQ(sounds("snd_drill"), drills + 1);
    }
    ASSERT_TRUE(s.h.runUntil([&] { return item->findChild("2")->activeSelf(); }, 200));
    ++repaired;
    EXPECT_FALSE(item->findChild("1")->activeSelf());
    EXPECT_EQ(g->_itemObjList.size(), static_cast<size_t>(G::kItems - repaired));
    EXPECT_TRUE(machine->findChild("sprite")->activeSelf());
    EXPECT_FALSE(working()->rendererEnabled);
    EXPECT_EQ(g->_successCnt, repaired);
    EXPECT_EQ(g->_isTouchEnable, repaired < G::kItems);
    if (repaired < G::kItems) {
      // A repaired item is not tapped again.
      s.h.tap(pos(item));
      EXPECT_EQ(sounds("snd_drill"), drills + 1);
      EXPECT_TRUE(g->_isTouchEnable);
    }
  }
  const uint64_t fifth = s.frameNow();
  ASSERT_TRUE(s.h.runUntil([&] { return sounds("snd_cover_close") > 0; }, 120));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - fifth), 60.0, 2.0);
  EXPECT_TRUE(g->_coverAnimation->isPlaying(G::kCoverTrack, "1"));
  framesUntilChange(300);
  EXPECT_NEAR(static_cast<double>(s.frameNow() - fifth), 240.0, 2.0) << "4 s after the fifth";
  EXPECT_EQ(cards(), cardsBefore) << "no card for the machine";
}

// --- the cat rescue --------------------------------------------------------------------------

class TazoCatTest : public TazoSceneTest {
 protected:
  void SetUp() override {
    launchTo(G::kCatStep);
    ASSERT_EQ(g->_catObjList.size(), static_cast<size_t>(G::kCats));
    markers = g->_catPositionList;
    ASSERT_EQ(markers.size(), 7u) << "the active markers of the content";
    heli = &g->_tazoAnimation->object();
  }
  // Every marker is either free (in the list, once) or held by one running visit, but for
  // `outOfUse` markers that caught cats took; with `dropsAllowed`, a tick that found no cat
  // waiting may have dropped some more, never so many that a cat left has no marker.
  void expectMarkersValid(size_t outOfUse, const std::string& when, bool dropsAllowed = false) {
    SCOPED_TRACE(when);
    std::set<const engine::SceneObject*> free;
    for (const auto& m : g->_catPositionList) {
      ASSERT_TRUE(m.alive());
      EXPECT_TRUE(free.insert(m.get()).second) << "a marker twice in the list";
    }
    size_t visits = 0;
    for (int c = 0; c < G::kCats; ++c) {
      const size_t n = engine::tweensOf(G::CAT_APPEAR + c).size();
      EXPECT_LE(n, 1u) << "one visit per cat at a time";
      visits += n;
    }
    if (!dropsAllowed) {
      EXPECT_EQ(free.size() + visits + outOfUse, markers.size());
    } else {
      EXPECT_LE(free.size() + visits + outOfUse, markers.size());
      EXPECT_GE(free.size() + visits + outOfUse, static_cast<size_t>(G::kCats));
    }
  }
  int firstAppearing() {
    for (int c = 0; c < G::kCats; ++c)
      if (g->catState(c) == G::kAppear) return c;
    return -1;
  }
  // Puts the helicopter, at home, beside the first cat that can be caught and presses on it.
  int catchOne() {
    int c = -1;
    if (!s.h.runUntil(
            [&] {
              return g->_isTouchEnable && !engine::isTweenRunning(G::BACK_TAZO) &&
                     (c = firstAppearing()) >= 0;
            },
            60 * 15))
      return -1;
    const engine::Vec2 at = pos(g->cat(c));
    heli->setLocalPosition(at + engine::Vec2{30.f, 0.f});
    s.h.down(at);
    s.h.frame();
    s.h.up();
    return g->catState(c) == G::kRescue ? c : -1;
  }
  const engine::SceneObject* markerAt(engine::Vec2 p) {
    for (const auto& m : markers)
      if (engine::distance(pos(m.get()), p) < 0.5f) return m.get();
    return nullptr;
  }

  std::vector<engine::Ref<engine::SceneObject>> markers;
  engine::SceneObject* heli = nullptr;
};

TEST_F(TazoCatTest, VisitsCycleTheCatsAndEveryMarkerStaysFreeOrHeldOnce) {
  std::set<int> appeared, cameBack;
  for (int f = 0; f < 60 * 30; ++f) {
    s.h.frame();
    expectMarkersValid(0, "frame " + std::to_string(f));
    if (HasFailure()) return;
    for (int c = 0; c < G::kCats; ++c) {
      if (g->catState(c) == G::kAppear) appeared.insert(c);
      if (appeared.count(c) && g->catState(c) == G::kWait) cameBack.insert(c);
    }
  }
  // The first waiting cat in the list goes: while none is caught, the first few take turns.
  ASSERT_GE(appeared.size(), 2u);
  EXPECT_EQ(*appeared.rbegin(), static_cast<int>(appeared.size()) - 1) << "first ones first";
  EXPECT_GE(cameBack.size() + 1, appeared.size()) << "each visit ends with the cat waiting";
  for (int c = 0; c < G::kCats; ++c)
    if (g->catState(c) == G::kWait && !engine::isTweenRunning(G::CAT_APPEAR + c)) {
      EXPECT_FALSE(g->cat(c)->getComponent<engine::SkeletonAnimation>()->rendererEnabled);
    }
}

TEST_F(TazoCatTest, ACaughtCatsMarkerStaysOutOfUseAndTheHelicopterFliesHome) {
  int c = -1;
  ASSERT_TRUE(s.h.runUntil([&] { return (c = firstAppearing()) >= 0; }, 60 * 5));
  const engine::SceneObject* held = markerAt(pos(g->cat(c)));
  ASSERT_NE(held, nullptr) << "an appearing cat sits on its marker";
  const engine::Vec2 at = pos(g->cat(c));
  heli->setLocalPosition(at + engine::Vec2{30.f, 20.f});
  const size_t rescues = sounds("snd_tazo_rescue");
  s.h.down(at);
  s.h.frame();
  ASSERT_EQ(g->catState(c), G::kRescue);
  EXPECT_EQ(sounds("snd_tazo_rescue"), rescues + 1);
  EXPECT_FALSE(g->_isTouchEnable);
  EXPECT_FALSE(engine::isTweenRunning(G::CAT_APPEAR + c));
  EXPECT_EQ(RepairGameScene::loopingEffects(), 1) << "the flight sound";
  EXPECT_TRUE(g->_tazoAnimation->isPlaying(G::kCatchTrack, "3"));
  s.h.up();  // during the catch: never seen
  s.h.seconds(0.6);
  EXPECT_EQ(g->cat(c)->findChild("normal"), nullptr) << "aboard";
  ASSERT_TRUE(s.h.runUntil([&] { return g->_successCnt == 1; }, 120));
  EXPECT_TRUE(g->_isTouchEnable);
  EXPECT_TRUE(engine::isTweenRunning(G::BACK_TAZO));
  const float e = engine::distance(pos(heli), G::kTazoHome);
  const uint64_t from = s.frameNow();
  ASSERT_TRUE(s.h.runUntil([&] { return !engine::isTweenRunning(G::BACK_TAZO); }, 600));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - from), e / G::kHomeSpeed * 60.0, 2.0);
  EXPECT_EQ(pos(heli), G::kTazoHome);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0);
  EXPECT_EQ(g->_sndId, -1);
  EXPECT_TRUE(g->_tazoAnimation->isPlaying(0, "1"));

  for (int f = 0; f < 60 * 20; ++f) {
    s.h.frame();
    expectMarkersValid(1, "after the catch, frame " + std::to_string(f));
    if (HasFailure()) return;
    for (const auto& m : g->_catPositionList) ASSERT_NE(m.get(), held);
    ASSERT_EQ(g->catState(c), G::kRescue) << "a caught cat visits no more";
  }
}

TEST_F(TazoCatTest, TheMarkersNameChoosesTheWayIn) {
  engine::killTweens(G::MAKE_CAT);
  struct Case {
    const char* name;
    engine::Vec2 offset;
    float turnIn, turnOut;
    bool jump;
    int order;
  };
  const Case cases[] = {{"3", {94.f, 0.f}, 0.f, 180.f, true, 1},
                        {"6", {94.f, 0.f}, 0.f, 180.f, true, 2},
                        {"8", {-94.f, 0.f}, 180.f, 0.f, true, 1},
                        {"cat", {0.f, 100.f / -3.f}, 180.f, 180.f, false, 1},
                        {"99", {0.f, 100.f / -3.f}, 180.f, 180.f, false, 1}};
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SceneObject* marker = markers[static_cast<size_t>(k++)].get();
    marker->setName(c.name);
    g->_catPositionList = {marker};
    const size_t jumps = sounds("snd_jump");
    s.h.world().random().queue(1.0);  // a stay of 1 s
    g->makeCat();
    int visiting = -1;
    for (int i = 0; i < G::kCats; ++i)
      if (engine::isTweenRunning(G::CAT_APPEAR + i)) visiting = i;
    ASSERT_GE(visiting, 0);
    engine::SceneObject* cat = g->cat(visiting);
    const engine::Vec2 place = pos(marker);
    EXPECT_EQ(pos(cat), place + c.offset);
    EXPECT_EQ(cat->localEulerRaw().y, c.turnIn);
    EXPECT_EQ(cat->getComponent<engine::SkeletonAnimation>()->sortingOrder, c.order);
    EXPECT_TRUE(cat->getComponent<engine::SkeletonAnimation>()->rendererEnabled);
    s.h.seconds(0.25);
    EXPECT_EQ(sounds("snd_jump"), jumps + (c.jump ? 1 : 0));
    if (!c.jump) {
      EXPECT_EQ(pos(cat).x, place.x) << "slides straight up";
    }
    EXPECT_EQ(g->catState(visiting), G::kWait) << "not yet in place";
    s.h.seconds(0.3);
    EXPECT_EQ(g->catState(visiting), G::kAppear);
    EXPECT_EQ(pos(cat), place);
    s.h.seconds(1.0);
    EXPECT_EQ(g->catState(visiting), G::kMove);
    EXPECT_EQ(cat->localEulerRaw().y, c.turnOut);
    EXPECT_TRUE(g->_catPositionList.empty()) << "held by the visit";
    ASSERT_TRUE(s.h.runUntil([&] { return g->catState(visiting) == G::kWait; }, 200));
    EXPECT_EQ(pos(cat), place + c.offset);
    EXPECT_FALSE(cat->getComponent<engine::SkeletonAnimation>()->rendererEnabled);
    ASSERT_EQ(g->_catPositionList.size(), 1u);
    EXPECT_EQ(g->_catPositionList.front().get(), marker);
  }
  // No cat waits: the tick takes the marker off the list and leaves it out.
  for (int i = 0; i < G::kCats; ++i) g->cat(i)->setName(G::kMove);
  g->makeCat();
  EXPECT_TRUE(g->_catPositionList.empty());
}

TEST_F(TazoCatTest, OnlyAMovingHelicopterCatchesAndItNeverLeavesTheScreen) {
  engine::killTweens(G::MAKE_CAT);
  s.h.frame();
  engine::SceneObject* cat = g->cat(0);
  const engine::Vec2 start = pos(heli);
  cat->setName(G::kAppear);
  cat->setLocalPosition(start);
  const float step = G::kFlySpeed * s.h.world().time().deltaTime();
  // Nearer than the step's squared length: it stays, and catches nothing under it.
  g->_touchPos = start + engine::Vec2{std::sqrt(step) * 0.9f, 0.f};
  g->moveTazo();
  EXPECT_EQ(pos(heli), start);
  EXPECT_EQ(g->catState(0), G::kAppear);
  // Straight up by exactly one step, then the catch.
  g->_touchPos = start + engine::Vec2{0.f, 50.f};
  g->moveTazo();
  EXPECT_NEAR(pos(heli).x, start.x, 1e-4f);
  EXPECT_NEAR(pos(heli).y, start.y + step, 1e-3f);
  EXPECT_EQ(g->catState(0), G::kRescue);
  ASSERT_TRUE(s.h.runUntil([&] { return g->_successCnt == 1 && g->_isTouchEnable; }, 120));
  engine::killTweens(G::BACK_TAZO);

  // Far off the screen every way: clamped to 0..W and 0..H.
  for (engine::Vec2 target : {engine::Vec2{-400.f, 900.f}, engine::Vec2{1500.f, -300.f}}) {
    g->_touchPos = target;
    for (int f = 0; f < 60 * 8; ++f) {
      g->moveTazo();
      s.h.frame();
      const engine::Vec2 p = pos(heli);
      ASSERT_TRUE(p.x >= 0.f && p.x <= 1024.f && p.y >= 0.f && p.y <= 614.f) << p.x << ", " << p.y;
    }
    EXPECT_EQ(pos(heli), (engine::Vec2{std::clamp(target.x, 0.f, 1024.f),
                                       std::clamp(target.y, 0.f, 614.f)}));
  }
}

TEST_F(TazoCatTest, TheHelicopterFollowsAStillFingerAndFliesHomeOnTheRelease) {
  engine::killTweens(G::MAKE_CAT);
  for (int c = 0; c < G::kCats; ++c) engine::killTweens(G::CAT_APPEAR + c);
  s.h.frame();
  const engine::Vec2 home = pos(heli);
  ASSERT_EQ(home, G::kTazoHome);
  const engine::Vec2 target = home + engine::Vec2{300.f, -150.f};  // 335 away
  s.h.down(target);
  s.h.frame();
  EXPECT_EQ(RepairGameScene::loopingEffects(), 1) << "the flight sound";
  EXPECT_TRUE(g->_tazoAnimation->isPlaying(0, "2"));
  EXPECT_TRUE(g->_wumiAnimation->isPlaying(0, "2"));
  // The finger does not move, yet every held frame flies on: 335 at 300 a second.
  s.h.seconds(1.0);
  EXPECT_GT(engine::distance(pos(heli), target), 20.f);
  s.h.seconds(0.2);
  EXPECT_LT(engine::distance(pos(heli), target), 5.f);
  s.h.up();
  s.h.frame();
  ASSERT_TRUE(engine::isTweenRunning(G::BACK_TAZO));
  s.h.seconds(1.2);
  EXPECT_TRUE(engine::isTweenRunning(G::BACK_TAZO)) << "335 at 250 a second";
  s.h.seconds(0.2);
  EXPECT_EQ(pos(heli), home);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0);
  EXPECT_TRUE(g->_tazoAnimation->isPlaying(0, "1"));
  EXPECT_TRUE(g->_wumiAnimation->isPlaying(0, "1"));
  // A second press while none plays starts one flight sound, never two.
  s.h.down(target);
  s.h.frame();
  s.h.up();
  s.h.frame();
  s.h.down(target);
  s.h.frame();
  EXPECT_EQ(RepairGameScene::loopingEffects(), 1);
  s.h.up();
  s.h.seconds(2.0);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0);
}

TEST_F(TazoCatTest, FiveCatsEndTheSceneWithCardThree) {
  std::vector<int> caught;
  for (int n = 0; n < G::kCats; ++n) {
    SCOPED_TRACE(n);
    const int c = catchOne();
    ASSERT_GE(c, 0);
    caught.push_back(c);
    ASSERT_TRUE(s.h.runUntil([&] { return g->_successCnt == n + 1; }, 120));
    expectMarkersValid(caught.size(), "after a catch", true);
  }
  std::sort(caught.begin(), caught.end());
  EXPECT_EQ(caught, (std::vector<int>{0, 1, 2, 3, 4}));
  const uint64_t fifth = s.frameNow();
  EXPECT_FALSE(engine::isTweenRunning(G::MAKE_CAT));
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0);
  EXPECT_EQ(g->_sndId, -1);
  EXPECT_EQ(sounds("snd_wumi_excited"), 1u);
  EXPECT_TRUE(g->_wumiAnimation->isPlaying(G::kWumiCheerTrack, "3"));
  EXPECT_TRUE(g->_tazoAnimation->isPlaying(0, "3"));
  EXPECT_FALSE(g->_isTouchEnable);
  ASSERT_TRUE(s.h.runUntil([&] { return s.h.trace().count("card", {{"index", 3}}) > 0; }, 120));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - fifth), 60.0, 2.0);
  framesUntilChange(300);
  EXPECT_NEAR(static_cast<double>(s.frameNow() - fifth), 240.0, 2.0);
}

TEST_F(TazoCatTest, NothingOfTheSceneRunsOnOnceItsStepHasGone) {
  // A catch under way, another cat's visit and the timer, then the step goes.
  ASSERT_GE(catchOne(), 0);
  s.h.frames(5);
  ASSERT_TRUE(engine::isTweenRunning(G::MAKE_CAT));
  const size_t free = g->_catPositionList.size();
  const size_t twinkles = s.h.trace().count("sound", {{"clip", "twinkle_2"}});
  engine::SceneObject* panel = g->panel.get();
  engine::World::current().destroy(g->stepObj());
  s.h.seconds(10.0);
  EXPECT_FALSE(engine::isTweenRunning(G::MAKE_CAT));
  EXPECT_FALSE(engine::isTweenRunning(G::BACK_TAZO));
  for (int c = 0; c < G::kCats; ++c) EXPECT_FALSE(engine::isTweenRunning(G::CAT_APPEAR + c));
  EXPECT_EQ(g->_catPositionList.size(), free) << "no marker came back";
  EXPECT_EQ(s.h.trace().count("sound", {{"clip", "twinkle_2"}}), twinkles);
  EXPECT_EQ(panel->findChild("bling"), nullptr);
  EXPECT_EQ(s.h.trace().count("card", {{"index", 3}}), 0u);
}

}  // namespace
