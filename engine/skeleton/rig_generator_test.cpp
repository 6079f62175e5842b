/*
 * Runs short descriptions through the generator and checks both halves of its work. The first test
 * takes the generated JSON through parseSkeletonData, plays each animation on a Skeleton and
 * measures with poseDistance how far the result is from an untouched one. The second calls
 * parseDescription alone, once with a good description and then with a table of faulty ones.
 */
#include "engine/skeleton/rig_generator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton/animation_state.h"

namespace engine {
namespace {

// How far the pose at time t is from the setup pose: bone world positions, rotations and
// scales, and slot colours, summed.
float poseDistance(const std::shared_ptr<SkeletonData>& data, const std::string& name, float t) {
  // Both skeletons come from the same data, so equal indices mean the same bone or slot; setup
  // keeps the pose its constructor gave it.
  Skeleton setup(data), posed(data);
  AnimationState state(data);
  // The entry starts at time t, so the pose can be sampled without stepping the state there.
  state.setAnimation(0, name, true, t);
  state.apply(posed);
  // Applying writes local values only; without this update the bones would still report their
  // setup world values.
  posed.updateWorldTransform();
  float d = 0.f;
  for (size_t i = 0; i < setup.boneCount(); ++i) {
    const Bone &a = setup.bone(i), &b = posed.bone(i);
    // Dividing by 90 makes a quarter turn weigh as much as one unit of distance or scale.
    d += distance(a.worldPosition(), b.worldPosition()) +
         std::abs(a.worldRotation() - b.worldRotation()) / 90.f +
         std::abs(a.worldScaleX() - b.worldScaleX()) + std::abs(a.worldScaleY() - b.worldScaleY());
  }
  for (size_t i = 0; i < setup.slotCount(); ++i) {
    Color a = setup.slot(i).color, b = posed.slot(i).color;
    // Alpha is not counted, so a pure fade would add nothing.
    d += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }
  return d;
}

TEST(RigGenerator, EveryAnimationMovesVisiblyAndLoopsBackToSetup) {
  std::string error;
  auto json = RigGenerator::generateFromDescription(
      R"({"animations": {"1": 1.0, "2": 0.6, "3": 1.2, "4": 2.667, "animation": 0.5},
          "bones": [{"name": "hole1", "parent": "body", "at": [0.2, 0.1]}],
          "initial": "1"})",
      &error);
  ASSERT_TRUE(json) << error;
  auto parsed = parseSkeletonData(*json);
  ASSERT_TRUE(parsed) << parsed.error;
  const SkeletonData& d = *parsed.data;
  struct Case {
    const char* name;
    float duration;
  } cases[] = {{"1", 1.0f}, {"2", 0.6f}, {"3", 1.2f}, {"4", 2.667f}, {"animation", 0.5f}};
  for (auto c : cases) {
    const Animation* a = d.animation(c.name);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_FLOAT_EQ(a->duration, c.duration) << c.name;
    // Samples inside the loop, away from its ends: the 0.6 s animation is measured at 0.18 s.
    EXPECT_GT(poseDistance(parsed.data, c.name, c.duration * 0.3f), 0.1f) << c.name;
    EXPECT_LT(poseDistance(parsed.data, c.name, 0.f), 1e-5f) << c.name;
  }
  EXPECT_GE(d.findBone("hole1"), 0);
  EXPECT_GE(d.findSlot("body"), 0);  // the default character is there
  ASSERT_TRUE(d.initial);
  EXPECT_EQ(d.initial->name, "1");
}

TEST(RigGenerator, KeepsTheGivenPartsAndRejectsFaults) {
  auto ok = RigGenerator::parseDescription(
      R"({"parts": [{"name": "car", "shape": "box", "color": "#3060ff", "size": [2, 1]},
                    {"name": "img1", "parent": "car", "shape": "ellipse", "at": [0.5, 0]}],
          "animations": {"1": 1}})");
  ASSERT_TRUE(ok) << ok.error;
  // Stops the test on a wrong count, since the next check indexes the second part.
  ASSERT_EQ(ok.description->parts.size(), 2u);  // no default character added
  EXPECT_EQ(ok.description->parts[1].parent, "car");

  // Each row pairs a faulty description with a word its error must contain, so a rejection for
  // some other reason still fails the test.
  struct Case {
    const char* json;
    const char* mentions;
  } cases[] = {
      {"[]", "object"},
      {R"({"parts": []})", "animations"},
      {R"({"animations": {"1": 0}})", "length"},
      {R"({"animations": {"1": "long"}})", "seconds"},
      {R"({"parts": [{"name": "a", "parent": "b"}], "animations": {"1": 1}})", "parent"},
      {R"({"parts": [{"name": "a"}, {"name": "a"}], "animations": {"1": 1}})", "twice"},
      {R"({"parts": [{"name": "a", "color": "blue"}], "animations": {"1": 1}})", "colour"},
      {R"({"animations": {"1": 1}, "initial": "2"})", "initial"},
  };
  for (auto c : cases) {
    auto r = RigGenerator::parseDescription(c.json);
    EXPECT_FALSE(r) << c.json;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.json << ": " << r.error;
  }
}

}  // namespace
}  // namespace engine
