// The shared effects: sparkle bursts, the touch effect and the star burst.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/bling_bling.h"
#include "core/car_effect.h"
#include "core/core_test_scene.h"
#include "core/effect.h"
#include "core/sound_manager.h"
#include "core/util.h"

namespace {

// Gives the tests a scene and new bursts under the design-space panel.
class BlingBlingTest : public ::testing::Test {
 protected:
  CoreTestScene s;
  BlingBling* burst() {
    auto* o = s.h.world().createObject("bling", s.panel);
    return o->addComponent<BlingBling>();
  }
  // Collects the renderers of the children that aren't destroyed yet. These are raw pointers, so
  // tests that let time pass take Refs from them first.
  static std::vector<engine::SpriteRenderer*> particles(BlingBling* b) {
    std::vector<engine::SpriteRenderer*> out;
    for (const auto& c : b->object().children())
      if (!c->destroyed())
        if (auto* r = c->getComponent<engine::SpriteRenderer>()) out.push_back(r);
    return out;
  }
};

// Checks the two count functions without building a burst. The type 1 rows fit a grid with 50-unit
// steps that counts both ends: 300 x 50 gives 7 x 2 = 14, and 49 x 49 leaves a single point. The
// factor multiplies the count, so 9 x 1.5 = 13.5 comes out as 14, and a factor of 0 gives none.
TEST_F(BlingBlingTest, CountsFollowTheAreaAndTheFactor) {
  struct Row {
    int type;
    engine::Vec2 size;
    float cnt;
    int expected;
  };
  const Row rows[] = {
      {1, {100, 100}, 1.f, 9},
      {1, {300, 50}, 1.f, 14},
      {1, {49, 49}, 1.f, 1},
      {1, {100, 100}, 1.5f, 14},
      {2, {100, 100}, 1.f, 9},
      {2, {1024, 614}, 1.f, 160},
      {2, {0.9f * 1024, 0.9f * 614}, 2.f, 2 * 15 * 9},
      {2, {100, 100}, 0.f, 0},
  };
  for (const auto& r : rows) {
    int got = r.type == 1 ? BlingBling::twinkleCount(r.size, r.cnt)
                          : BlingBling::blingCount(r.size, r.cnt);
    EXPECT_EQ(got, r.expected) << r.type << " " << r.size.x << "x" << r.size.y << " " << r.cnt;
  }
}

// Follows a burst with a start delay of 0.5 s. The particles exist at once but are transparent, so
// their number, order, place and size can be checked before time moves.
TEST_F(BlingBlingTest, TwinklesLightUpOneAfterAnotherThenTheBurstGoes) {
  BlingBling* b = burst();
  b->playBlingBling({512.f, 307.f}, {100.f, 100.f}, 1, 1000, 1.3f, 0.5f, 1.f);
  EXPECT_EQ(b->object().localPosition().xy(), (engine::Vec2{512.f, 307.f}));
  auto twinkles = particles(b);
  ASSERT_EQ(twinkles.size(), 9u);
  for (auto* t : twinkles) {
    EXPECT_EQ(t->sortingOrder, 1000);
    EXPECT_EQ(t->color.a, 0.f);
    engine::Vec2 at = t->object().localPosition().xy();
    EXPECT_GE(at.x, -50.f);
    EXPECT_LE(at.x, 52.5f);
    float scale = t->object().localScale().x;
    // The scale argument 1.3 appears as 130 here, which makes the range 39 to 104.
    EXPECT_GE(scale, 0.3f * 130.f - 1e-3f);
    EXPECT_LE(scale, 0.8f * 130.f + 1e-3f);
  }
  engine::Ref<engine::SpriteRenderer> last(twinkles.back());
  engine::Ref<engine::SceneObject> object(&b->object());
  // The last twinkle is fully visible at 0.74 s. This stops at 0.69 s, when it is still
  // brightening, and the next step goes on to 0.79 s, when it has to be gone.
  s.h.seconds(0.5 + 0.24 - 0.05);
  ASSERT_TRUE(last);
  EXPECT_GT(last->color.a, 0.5f);
  EXPECT_LT(last->color.a, 1.f);
  s.h.seconds(0.1);
  EXPECT_FALSE(last) << "fully visible 0.24 s after the delay, then gone";
  EXPECT_FALSE(object) << "the burst removes itself after its last particle";
  EXPECT_EQ(s.h.trace().count("sound", {{"clip", "twinkle_1"}, {"delay", 0.5f}}), 1u);
}

// Takes the directions in mid-flight, then follows the particles to their end to find how far they
// came.
TEST_F(BlingBlingTest, BlingsFlyOutInEightDirections) {
  BlingBling* b = burst();
  b->playBlingBling({200.f, 200.f}, {100.f, 100.f}, 2, 1000, 1.f, 0.f, 1.f);
  auto blings = particles(b);
  ASSERT_EQ(blings.size(), 9u);
  std::vector<engine::Ref<engine::SceneObject>> refs;
  std::vector<float> farthest(blings.size(), 0.f);
  for (auto* bl : blings) refs.emplace_back(&bl->object());
  s.h.seconds(0.3);
  std::set<int> directions;
  // There are nine particles for eight directions, so the ninth must share one and is left out.
  for (size_t i = 0; i < 8; ++i) {
    engine::Vec2 p = refs[i]->localPosition().xy();
    // Rounds the angle to the nearest eighth of a turn. The mask folds negative results into 0 to
    // 7: straight down gives -2 and becomes 6, while -4 and 4, both pointing left, become 4.
    int octant = static_cast<int>(std::lround(std::atan2(p.y, p.x) / (engine::kPi / 4.f))) & 7;
    directions.insert(octant);
  }
  EXPECT_EQ(directions.size(), 8u) << "the first eight take eight different directions";
  for (int frame = 0; frame < 60; ++frame) {
    // Measured before the frame advances, because a particle may be removed during it and its
    // position would be lost.
    for (size_t i = 0; i < refs.size(); ++i)
      if (refs[i]) farthest[i] = std::max(farthest[i], refs[i]->localPosition().xy().length());
    s.h.frame();
  }
  for (size_t i = 0; i < refs.size(); ++i) {
    EXPECT_FALSE(refs[i]);
    // About 90 units out (81 to 103 with the drawn offsets), less the last frame's step.
    EXPECT_GT(farthest[i], 75.f) << i;
    EXPECT_LT(farthest[i], 103.f) << i;
  }
  EXPECT_EQ(s.h.trace().count("sound", {{"clip", "twinkle_2"}}), 1u);
}

TEST_F(BlingBlingTest, NoParticlesOrAnotherTypeLeavesTheObject) {
  for (int type : {1, 2, 3}) {
    BlingBling* b = burst();
    engine::Ref<engine::SceneObject> object(&b->object());
    // Types 1 and 2 get a count factor of 0, and type 3 gets a factor of 1, so it is the type
    // alone that yields no particles there. The position is still applied in all three cases.
    b->playBlingBling({10.f, 20.f}, {100.f, 100.f}, type, 1000, 1.f, 0.f, type == 3 ? 1.f : 0.f);
    s.h.seconds(1.0);
    ASSERT_TRUE(object) << type;
    EXPECT_EQ(object->childCount(), 0u);
    EXPECT_EQ(object->localPosition().xy(), (engine::Vec2{10.f, 20.f}));
  }
  BlingBling* b = burst();
  b->setLocalScale(0.01f);
  EXPECT_FLOAT_EQ(b->object().localScale().y, 0.01f);
}

// Three items have six orders. If these are equally likely, 200 shuffles miss one with a chance of
// about 6 x (5/6)^200, far below one in a billion. Sorting each result shows that no item was lost
// or doubled.
TEST(BlingBlingSuffle, EveryOrderCanComeAndNothingIsLost) {
  engine::testing::Harness h;
  std::set<std::vector<float>> seen;
  for (int i = 0; i < 200; ++i) {
    std::vector<engine::Vec2> v{{1, 0}, {2, 0}, {3, 0}};
    BlingBling::suffle(v);
    std::vector<float> xs{v[0].x, v[1].x, v[2].x};
    std::vector<float> sorted = xs;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<float>{1, 2, 3}));
    seen.insert(xs);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(EffectTest, TenFramesOfAFiftiethThenGone) {
  CoreTestScene s;
  // Created inactive so the sprites are in place before activation: onCreate puts frame 0 on the
  // renderer and would find an empty list otherwise.
  auto* o = s.h.world().createObject("effect", s.panel, false);
  auto* effect = o->addComponent<Effect>();
  // Each call makes a new sprite, so comparing pointers tells the frames apart although they look
  // the same.
  for (int i = 0; i < 10; ++i)
    effect->sprite.push_back(CoreTestScene::sprite(8, 8, {0.5f, 0.5f}, "frame"));
  o->setActive(true);
  auto* renderer = o->getComponent<engine::SpriteRenderer>();
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->sprite, effect->sprite[0]);
  EXPECT_EQ(renderer->sortingOrder, 1000);
  EXPECT_FLOAT_EQ(o->localScale().x, 120.f);
  s.h.seconds(1.0);
  EXPECT_EQ(renderer->sprite, effect->sprite[0]) << "frame 0 until playEffect";

  engine::Ref<engine::SceneObject> ref(o);
  effect->setPosition({30.f, 40.f});
  effect->playEffect();
  // Three test frames make up the 0.05 s of one effect frame.
  s.h.frames(3);
  EXPECT_EQ(renderer->sprite, effect->sprite[1]);
  // Util is shared, so the flag must be set back below or the effect would stay frozen.
  Util::getInstance().isPause = true;
  s.h.frames(30);
  EXPECT_EQ(renderer->sprite, effect->sprite[1]) << "stands still while paused";
  Util::getInstance().isPause = false;
  // Eight steps of three frames lead from index 1 to 9. The three frames after that reach index
  // 10, where the effect destroys its object.
  s.h.frames(3 * 8);
  ASSERT_TRUE(ref);
  EXPECT_EQ(renderer->sprite, effect->sprite[9]);
  s.h.frames(3);
  EXPECT_FALSE(ref);
}

TEST(CarEffectTest, StarsGoOutToTheCircleAndBackThenTheObjectGoes) {
  CoreTestScene s;
  auto* idle = s.h.world().createObject("idle")->addComponent<CarEffect>();
  // With no stars nothing is counted, so the object is left standing.
  idle->_maxCnt = 0;
  s.h.frames(2);
  EXPECT_FALSE(idle->object().destroyed());

  // Inactive until the count and the sprite are set, since the stars are built from both when the
  // effect starts.
  auto* o = s.h.world().createObject("cars", nullptr, false);
  auto* cars = o->addComponent<CarEffect>();
  cars->_maxCnt = 20;
  cars->starSprite = CoreTestScene::sprite(8, 8);
  o->setActive(true);
  engine::Ref<engine::SceneObject> ref(o);
  engine::Ref<CarEffect> effect(cars);
  s.h.frame();
  ASSERT_EQ(o->childCount(), 20u);
  auto* first = o->child(0);
  // The first star has no wait, so after its one-second flight it is at the circle.
  s.h.seconds(1.0);
  EXPECT_NEAR(first->localPosition().xy().length(), 1.f, 0.02f);
  auto c = first->getComponent<engine::SpriteRenderer>()->color;
  EXPECT_GE(c.r, 0.9f);
  EXPECT_EQ(c.a, 1.f);
  // Brings the total to about 1.8 s. The last star waits 0.19 s and lives at most 1.4 s more, so
  // it is gone by 1.59 s.
  s.h.seconds(0.6 + 0.2);
  EXPECT_FALSE(ref) << "20 stars gone by 0.19 + 1.4 s";
  EXPECT_FALSE(effect) << "the effect goes with its object once its 20th star is back";
}

}  // namespace
