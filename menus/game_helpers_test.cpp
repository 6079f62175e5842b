// What the games share: the host's static helpers, the touch pump and the looping-sound id.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/my_skeleton.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/testing/harness.h"
#include "menus/game_scene.h"
#include "menus/looping_sound.h"
#include "menus/touch_pump.h"

namespace {

// The two checks differ at the edges on purpose: rectangles that only touch overlap, but a point
// on a right or top edge is outside. Sprites laid edge to edge therefore do not both claim a point
// on their shared border.
TEST(GameHelpersTest, RectanglesOverlapWithTouchingEdgesAndPointsAreInsideFromBelowOnly) {
  struct RectRow {
    engine::Rect a, b;
    bool expected;
  };
  // The two misses leave a gap of 0.01 on one axis: 10.01 starts past the right edge at 10, and
  // -5.01 + 5 ends at -0.01, just under 0. One separated axis is enough for a false, though the
  // other axis overlaps.
  const RectRow rects[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, true},   // sharing the right edge
      {{0, 0, 10, 10}, {0, 10, 5, 5}, true},   // sharing the top edge
      {{0, 0, 10, 10}, {10.01f, 0, 5, 5}, false},
      {{0, 0, 10, 10}, {0, -5.01f, 5, 5}, false},
      {{2, 2, 1, 1}, {0, 0, 10, 10}, true},  // inside
  };
  for (const auto& r : rects) {
    EXPECT_EQ(GameScene::intersectsRect(r.a, r.b), r.expected) << r.b.x << "," << r.b.y;
    // Swapping the arguments exercises the other half of each comparison, so a check that looked
    // in one direction only would fail here.
    EXPECT_EQ(GameScene::intersectsRect(r.b, r.a), r.expected) << "either way round";
  }

  engine::testing::Harness h;
  engine::SceneObject* o = h.world().createObject("o");
  o->setLocalPosition(engine::Vec2{100.f, 50.f});
  auto* renderer = o->addComponent<engine::SpriteRenderer>();
  // 40 x 20 pixels, pivot at (10, 5): the rectangle runs from (90, 45) to (130, 65).
  renderer->sprite = engine::Sprite::whole(engine::Texture::create(40, 20, {1, 1, 1, 1}),
                                           {0.25f, 0.25f});
  struct PointRow {
    engine::Vec2 p;
    bool expected;
  };
  // Each miss breaks a single edge: 130 is the right edge and 65 the top one, both excluded, while
  // 89.9 and 44.9 fall just short of the lower edges.
  const PointRow points[] = {
      {{90, 45}, true},  {{129.9f, 64.9f}, true}, {{130, 50}, false},
      {{100, 65}, false}, {{89.9f, 50}, false},    {{110, 44.9f}, false},
  };
  for (const auto& r : points)
    EXPECT_EQ(GameScene::containsPoint(renderer, r.p), r.expected) << r.p.x << "," << r.p.y;
  renderer->sprite.reset();
  // The point (100, 50) lay inside the rectangle a moment ago, so only the missing sprite can turn
  // the answer to false.
  EXPECT_FALSE(GameScene::containsPoint(renderer, {100, 50})) << "no sprite, no rectangle";
  EXPECT_FALSE(GameScene::containsPoint(nullptr, {100, 50}));
}

TEST(GameHelpersTest, ShuffleSwapsEachElementWithOneFromItselfToTheEnd) {
  engine::testing::Harness h;
  auto& random = h.world().random();
  std::vector<int> empty, one{7};
  // With no elements the loop does not run; with one, the only draw possible from 0 up to but not
  // including 1 is 0, so the element swaps with itself.
  GameScene::suffle(empty);
  GameScene::suffle(one);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(one, std::vector<int>{7});

  // Draws i..n-1: 2 (swap 0, 2), 1 (stays), 2 (stays): one draw per element.
  for (double v : {2.0, 1.0, 2.0, 99.0}) random.queue(v);
  std::vector<engine::Vec2> list{{0, 0}, {1, 1}, {2, 2}};
  GameScene::suffle(list);
  EXPECT_EQ(list, (std::vector<engine::Vec2>{{2, 2}, {1, 1}, {0, 0}}));
  // intClosed reads the same queue, where 99 stands fourth; a further draw in the shuffle would
  // have used it up.
  EXPECT_EQ(random.intClosed(0, 100), 99) << "exactly three draws were taken";

  // Arrays the same way; a draw below i is brought up to i.
  random.clearQueue();
  for (double v : {3.0, 0.0, 0.0, 0.0}) random.queue(v);
  std::array<int, 4> arr{10, 20, 30, 40};
  // The first draw, 3, swaps 10 and 40. The zeros at i = 1, 2 and 3 become 1, 2 and 3, so those
  // elements stay; a raw 0 at i = 1 would have swapped 40 with 20.
  GameScene::suffle(arr);
  EXPECT_EQ(arr, (std::array<int, 4>{40, 20, 30, 10}));
}

TEST(GameHelpersTest, FadeAllFadesTheTreeButStencilMasksAndSkipsTheParentWhenAsked) {
  engine::testing::Harness h;
  auto sprite = engine::Sprite::whole(engine::Texture::create(4, 4, {1, 1, 1, 1}));
  auto spriteOn = [&](engine::SceneObject* o) {
    auto* r = o->addComponent<engine::SpriteRenderer>();
    r->sprite = sprite;
    return r;
  };
  engine::SceneObject* root = h.world().createObject("root");
  auto* rootR = spriteOn(root);
  engine::SceneObject* a = h.world().createObject("a", root);
  auto* aR = spriteOn(a);
  auto* bR = spriteOn(h.world().createObject("b", a));
  auto* maskR = spriteOn(h.world().createObject("mask", root));
  // The mask is recognised by its material's name containing "stencil_mask", so the ending 2 must
  // not hide it.
  maskR->material = std::make_shared<engine::Material>("stencil_mask2", nullptr);
  engine::SceneObject* rig = h.world().createObject("rig", root);
  // The rig starts without a MySkeleton, which makes fadeAll add one.
  rig->addComponent<engine::SkeletonAnimation>();

  GameScene::fadeAll(root, 0.3f, 0.f, false);
  h.frame();
  EXPECT_EQ(rootR->color.a, 1.f) << "the parent itself is left alone";
  EXPECT_FLOAT_EQ(aR->color.a, 0.3f) << "0 s reads as 0.001 s: done in a frame";
  EXPECT_FLOAT_EQ(bR->color.a, 0.3f) << "grandchildren too";
  EXPECT_EQ(maskR->color.a, 1.f) << "a stencil mask keeps its alpha";
  auto* fade = rig->getComponent<MySkeleton>();
  ASSERT_NE(fade, nullptr) << "a skeleton gets its fader";
  // The skeleton is given the 0 s duration as it is, without the sprites' 0.001 s floor, and its
  // alpha is read one frame later.
  h.frame();
  EXPECT_FLOAT_EQ(fade->getAlpha(), 0.3f);

  GameScene::fadeAll(root, 0.f, 1.f, true);
  // Halfway through the second, root has gone from 1 to 0.5 and a from 0.3 to 0.15: each fade
  // starts from the alpha the object has, not from 1.
  h.seconds(0.5);
  EXPECT_NEAR(rootR->color.a, 0.5f, 0.02f) << "with isParent, the parent fades over the duration";
  EXPECT_NEAR(aR->color.a, 0.15f, 0.02f);
  // The total is now 1.1 s, past the 1 s duration, so the end value can be compared exactly.
  h.seconds(0.6);
  EXPECT_EQ(rootR->color.a, 0.f);
  EXPECT_EQ(maskR->color.a, 1.f);
  GameScene::fadeAll(nullptr, 0.f, 1.f, true);  // nothing to fade
}

TEST(GameHelpersTest, DestroyAllChildEmptiesTheObjectAndKeepsIt) {
  engine::testing::Harness h;
  engine::SceneObject* holder = h.world().createObject("holder");
  for (const char* name : {"1", "2", "3"}) h.world().createObject(name, holder);
  GameScene::destroyAllChild(holder);
  // No frame has passed since the call, so the children must leave the parent's list at once and
  // not at the end of a frame.
  EXPECT_EQ(holder->childCount(), 0u);
  EXPECT_FALSE(holder->destroyed());
  GameScene::destroyAllChild(nullptr);
}

// The pump of one game: counts what reached each handler.
class TouchPumpTest : public ::testing::Test {
 protected:
  // Comparing all three counts together also proves that no other handler fired in that frame.
  struct Seen {
    int began = 0, moved = 0, ended = 0;
    bool operator==(const Seen&) const = default;
  };
  // One frame of the world, then the game's late pass.
  Seen frame(bool enabled = true) {
    h.frame();
    // A new count for each call, so an expectation covers one frame and not the total so far.
    Seen seen;
    pump.pump(enabled, [&] { ++seen.began; }, [&] { ++seen.moved; }, [&] { ++seen.ended; });
    return seen;
  }
  // Members are built in this order: the harness stands before Util::getInstance() is called and
  // outlives the pump.
  engine::testing::Harness h;
  Util& util = Util::getInstance();
  TouchPump pump;
};

TEST_F(TouchPumpTest, APressAHoldAndAReleaseReachTheirHandlersOnlyPastTheGuards) {
  h.down({100, 100});
  EXPECT_EQ(frame(), (Seen{1, 0, 0}));
  EXPECT_EQ(frame(), (Seen{0, 1, 0})) << "held: moved every frame without the filter";
  h.up();
  EXPECT_EQ(frame(), (Seen{0, 0, 1}));
  EXPECT_EQ(frame(), (Seen{}));

  struct Guard {
    const char* name;
    bool enabled, paused, buttonHeld;
  };
  // Each row closes exactly one guard and leaves the others open, so a failure points at that
  // guard.
  for (const Guard g : {Guard{"the game's flags", false, false, false},
                        Guard{"the pause", true, true, false},
                        Guard{"a held button", true, false, true}}) {
    util.isPause = g.paused;
    util.isButtonPressed = g.buttonHeld;
    h.down({100, 100});
    EXPECT_EQ(frame(g.enabled), (Seen{})) << g.name;
    EXPECT_EQ(frame(g.enabled), (Seen{})) << g.name;
    h.up();
    EXPECT_EQ(frame(g.enabled), (Seen{})) << g.name;
    // The guards must be down for the next frame; otherwise its silence would be the guard's doing
    // and would not show that the blocked press left nothing behind.
    util.isPause = util.isButtonPressed = false;
    EXPECT_EQ(frame(), (Seen{})) << g.name << ": no touch had begun, nothing to end";
  }
}

TEST_F(TouchPumpTest, ADragMovesOnlyOnceThePointerHasGoneATenthOfAPixel) {
  // The filter is set only here; the other tests rely on its being off in a new pump.
  pump.dragFilter = true;
  h.down({100, 100});
  EXPECT_EQ(frame(), (Seen{1, 0, 0}));
  EXPECT_EQ(frame().moved, 0) << "held still";
  h.move({100.05f, 100});
  EXPECT_EQ(frame().moved, 0) << "less than 0.1";
  // The pointer is now 0.15 from the last pass (100.05 to 100.2) and 0.2 from the press, over the
  // limit by either measure.
  h.move({100.2f, 100});
  EXPECT_EQ(frame().moved, 1);
  // Still 0.2 from the press but 0 from the previous pass: a pump measuring from the press would
  // fire again.
  EXPECT_EQ(frame().moved, 0) << "measured from the last pass";
}

TEST_F(TouchPumpTest, AReleaseDuringThePauseIsDeliveredOnceWhenTheGameTakesTouchesAgain) {
  h.down({100, 100});
  EXPECT_EQ(frame(), (Seen{1, 0, 0}));
  util.isPause = true;
  // The button goes up while the pump is held back, so the pump has to notice later that a touch
  // it began is no longer down.
  h.up();
  EXPECT_EQ(frame(), (Seen{}));
  EXPECT_EQ(frame(), (Seen{}));
  util.isPause = false;
  EXPECT_EQ(frame(), (Seen{0, 0, 1})) << "the first unpaused frame";
  EXPECT_EQ(frame(), (Seen{})) << "once";
  EXPECT_FALSE(pump.touching());

  // Resumed into a step change (the game's flags off): the release ends unseen.
  h.down({100, 100});
  frame();
  util.isPause = true;
  h.up();
  frame();
  util.isPause = false;
  // The pending release is dropped here, not kept for the next enabled frame. A game can thus see
  // a touch begin without seeing it end, and should reset its own touch state when it changes
  // steps.
  EXPECT_EQ(frame(false), (Seen{}));
  EXPECT_EQ(frame(), (Seen{}));
}

TEST(LoopingSoundTest, StartingTheLoopAgainStopsTheOneTheFieldHeld) {
  engine::testing::Harness h;
  SoundManager& sound = SoundManager::getInstance();
  auto clip = engine::AudioClip::fromSamples("loop", 22050, 1, std::vector<int16_t>(22050, 0));
  // -1 means that the field holds no loop; stop puts it back to that value.
  int sndId = -1;
  LoopingSound::play(sndId, clip);
  int first = sndId;
  LoopingSound::play(sndId, clip);
  EXPECT_NE(sndId, first);
  ASSERT_EQ(sound._audioObjList.size(), 1u) << "the first loop is gone";
  // The audio object is named after its id, which ties the survivor to the second play and not the
  // first.
  EXPECT_EQ(sound._audioObjList.front()->name(), std::to_string(sndId));
  LoopingSound::stop(sndId);
  EXPECT_EQ(sndId, -1);
  EXPECT_TRUE(sound._audioObjList.empty());
}

}  // namespace
