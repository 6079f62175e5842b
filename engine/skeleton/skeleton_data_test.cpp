/*
 * Parses rig JSON and checks the outcome at three levels: the parsed data itself, the sampling of
 * a timeline, and a Skeleton posed from that data. A parse result tests true and carries data, or
 * tests false and carries an error text, so it is asserted before the data is touched. The
 * skeleton tests change local bone values or flags and then call updateWorldTransform before they
 * read world values again.
 */
#include "engine/skeleton/skeleton_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/test_rig.h"

namespace engine {
namespace {

TEST(SkeletonData, ReadsTheTestRig) {
  auto result = parseSkeletonData(testing::kTestRigJson);
  ASSERT_TRUE(result) << result.error;
  const SkeletonData& d = *result.data;
  ASSERT_EQ(d.bones.size(), 3u);
  EXPECT_EQ(d.bones[2].parent, 1);
  EXPECT_FLOAT_EQ(d.bones[2].rotation, 90.f);
  ASSERT_EQ(d.slots.size(), 2u);
  EXPECT_EQ(d.findSlot("parts/arm"), 1);
  // The setup attachment is an index into the slot's own attachment list, so this follows it back
  // to the name given in the JSON.
  EXPECT_EQ(d.slots[0].attachments[static_cast<size_t>(d.slots[0].attachment)].name, "box");
  EXPECT_EQ(d.slots[1].color, (Color{1, 0, 0, 1}));
  ASSERT_NE(d.animation("3"), nullptr);
  EXPECT_FLOAT_EQ(d.animation("3")->duration, 2.667f);
  ASSERT_TRUE(d.initial);
  EXPECT_EQ(d.initial->name, "1");
  EXPECT_TRUE(d.initial->loop);
}

// With no "duration" given, events count as keys too: the last rotate key is at 0.75 but the event
// at 0.9 sets the length.
TEST(SkeletonData, DurationDefaultsToTheLastKey) {
  auto r = parseSkeletonData(R"({"bones":[{"name":"r"}],"animations":{"a":{
      "bones":{"r":{"rotate":[{"time":0,"angle":0},{"time":0.75,"angle":10}]}},
      "events":[{"time":0.9,"name":"e"}]}}})");
  ASSERT_TRUE(r) << r.error;
  EXPECT_FLOAT_EQ(r.data->animations[0].duration, 0.9f);
}

TEST(SkeletonData, SamplesLinearAndSteppedKeys) {
  Timeline t;
  // A segment takes its curve from the key that opens it. From 0 to 1 is linear, so 0.25 gives
  // 2.5; from 1 to 2 is stepped, so 1.9 still gives 10. Times outside the keys clamp to the first
  // or last value.
  t.keys = {{0.f, {0, 0, 0, 0}, CurveType::Linear},
            {1.f, {10, 0, 0, 0}, CurveType::Stepped},
            {2.f, {20, 0, 0, 0}, CurveType::Linear}};
  struct Case {
    float time, expected;
  } cases[] = {{-1.f, 0.f},  {0.f, 0.f},  {0.25f, 2.5f}, {1.f, 10.f},
               {1.9f, 10.f}, {2.f, 20.f}, {5.f, 20.f}};
  for (auto c : cases) {
    float v[4] = {};
    t.sample(c.time, v);
    EXPECT_FLOAT_EQ(v[0], c.expected) << "at " << c.time;
  }
}

TEST(SkeletonData, RejectsBadInputWithAReason) {
  // The brackets balance, so this is well-formed JSON and its depth has to be the reason for the
  // refusal.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  struct Case {
    const char* what;
    std::string json;
    const char* mentions;
  } cases[] = {
      {"not json", "{\"bones\": [", "JSON"},
      {"not an object", "[1, 2]", "object"},
      {"no bones", "{}", "bones"},
      {"two roots", R"({"bones":[{"name":"a"},{"name":"b"}]})", "parent"},
      {"parent after child",
       R"({"bones":[{"name":"a"},{"name":"b","parent":"c"},{"name":"c","parent":"a"}]})", "parent"},
      {"same bone twice", R"({"bones":[{"name":"a"},{"name":"a","parent":"a"}]})", "twice"},
      {"number as text", R"({"bones":[{"name":"a","x":"1"}]})", "number"},
      {"huge number", R"({"bones":[{"name":"a","x":1e300}]})", "range"},
      {"slot on no bone", R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"z"}]})", "bone"},
      {"unknown setup attachment",
       R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a","attachment":"x"}]})",
       "attachment"},
      {"bad colour", R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a","color":"#12"}]})",
       "colour"},
      {"keys going back",
       R"({"bones":[{"name":"a"}],"animations":{"x":{"bones":{"a":{"rotate":[{"time":1},{"time":0.5}]}}}}})",
       "back"},
      {"unknown timeline",
       R"({"bones":[{"name":"a"}],"animations":{"x":{"bones":{"a":{"shear":[{"time":0}]}}}}})",
       "shear"},
      {"negative duration", R"({"bones":[{"name":"a"}],"animations":{"x":{"duration":-1}}})",
       "range"},
      {"initial names nothing", R"({"bones":[{"name":"a"}],"initial":{"animation":"q"}})", "q"},
      {"nested too deep", deep, "nested"},
  };
  for (const auto& c : cases) {
    auto r = parseSkeletonData(c.json);
    EXPECT_FALSE(r) << c.what;
    // The expected word ties a row to its own check; a row refused for some unrelated reason would
    // otherwise pass unnoticed.
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.what << ": " << r.error;
  }
}

TEST(Skeleton, WorldTransformsFollowParentsAndFlip) {
  Skeleton s(testing::testRig());
  Bone* arm = s.findBone("arm");
  ASSERT_NE(arm, nullptr);
  // body at (0, 1); arm 0.5 along body's x, turned 90 degrees.
  EXPECT_NEAR(arm->worldX(), 0.5f, 1e-6f);
  EXPECT_NEAR(arm->worldY(), 1.f, 1e-6f);
  EXPECT_NEAR(arm->worldRotation(), 90.f, 1e-4f);

  // The arm's offset (0.5, 0) is scaled to (1, 0), turned to (0, 1) and added to the body's (0,
  // 1), giving (0, 2). The arm's own x axis lies along the body's y, so the doubled x scale shows
  // up in the arm's y scale.
  s.findBone("body")->rotation = 90.f;
  s.findBone("body")->scaleX = 2.f;
  s.updateWorldTransform();
  EXPECT_NEAR(arm->worldX(), 0.f, 1e-6f);
  EXPECT_NEAR(arm->worldY(), 2.f, 1e-6f);
  EXPECT_NEAR(std::abs(arm->worldRotation()), 180.f, 1e-4f);  // 180 and -180 alike
  EXPECT_NEAR(arm->worldScaleX(), 1.f, 1e-6f);
  EXPECT_NEAR(arm->worldScaleY(), 2.f, 1e-6f);

  s.setBonesToSetupPose();
  s.flipX = true;
  s.updateWorldTransform();
  EXPECT_NEAR(arm->worldX(), -0.5f, 1e-6f);
  EXPECT_NEAR(arm->worldY(), 1.f, 1e-6f);
}

TEST(Skeleton, BoundsCoverTheShownAttachments) {
  Skeleton s(testing::testRig());
  auto box = s.bounds();
  ASSERT_TRUE(box);
  // The body box is 1 x 2 around (0, 1); the arm, turned up, reaches y = 1.5 at most.
  EXPECT_NEAR(box->min.x, -0.5f, 1e-5f);
  // The right edge comes from the arm: its 0.2 thickness, turned upright at x = 0.5, spans 0.4 to
  // 0.6, past the body's 0.5.
  EXPECT_NEAR(box->max.x, 0.6f, 1e-5f);
  EXPECT_NEAR(box->min.y, 0.f, 1e-5f);
  EXPECT_NEAR(box->max.y, 2.f, 1e-5f);
  for (size_t i = 0; i < s.slotCount(); ++i) s.clearAttachment(s.slot(i));
  EXPECT_FALSE(s.bounds());
}

}  // namespace
}  // namespace engine
