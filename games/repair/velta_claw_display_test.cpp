#include "games/repair/velta_claw_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Parts = std::vector<std::string>;

Parts fifteenParts() {
  Parts parts;
  for (int n = 1; n <= 15; ++n) parts.push_back(std::to_string(n));
  return parts;
}

bool anyRightShown(const Parts& parts) {
  return std::any_of(parts.begin(), parts.begin() + VeltaClawDisplay::kShown,
                     [](const std::string& name) { return VeltaClawDisplay::isRightPart(name); });
}

TEST(VeltaClawDisplay, PartNamesReadWithoutThrowing) {
  struct Case {
    const char* name;
    bool right;
  };
  for (const Case& c : {Case{"1", true},
                        {"5", true},
                        {"6", false},
                        {"15", false},
                        {"", false},
                        {"x", false},
                        {"3a", false},
                        {" 2", false},
                        {"99999999999999", false}}) {
    EXPECT_EQ(VeltaClawDisplay::isRightPart(c.name), c.right) << '"' << c.name << '"';
  }
}

TEST(VeltaClawDisplay, ClawTakesTheSameTimeEitherWay) {
  EXPECT_FLOAT_EQ(VeltaClawDisplay::carryDuration(293.5f, 43.5f), 1.f);
  EXPECT_FLOAT_EQ(VeltaClawDisplay::carryDuration(43.5f, 293.5f), 1.f);
  EXPECT_FLOAT_EQ(VeltaClawDisplay::carryDuration(700, 700), 0.f);
}

TEST(VeltaClawDisplay, PartOneIsApproachedOffCentre) {
  EXPECT_EQ(VeltaClawDisplay::hookTarget("1", {131.5f, 256}), engine::Vec2(171.5f, 486));
  EXPECT_EQ(VeltaClawDisplay::hookTarget("7", {131.5f, 256}), engine::Vec2(131.5f, 486));
}

TEST(VeltaClawDisplay, EveryDisplayShowsARightPart) {
  engine::Random random(7);
  auto shuffle = [&random](Parts& list) {
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
      std::swap(list[static_cast<size_t>(i)],
                list[static_cast<size_t>(random.intHalfOpen(i, static_cast<int>(list.size())))]);
  };
  Parts parts = fifteenParts();
  for (int round = 0; round < 200; ++round) {
    ASSERT_TRUE(VeltaClawDisplay::arrange(parts, shuffle, VeltaClawDisplay::isRightPart, random));
    ASSERT_TRUE(anyRightShown(parts)) << "round " << round;
  }
}

TEST(VeltaClawDisplay, ShuffleThatNeverHelpsIsBoundedAndMendedByASwap) {
  engine::Random random(3);
  int shuffles = 0;
  auto stuck = [&shuffles](Parts&) { ++shuffles; };  // leaves the wrong parts in front
  Parts parts = {"6", "7", "8", "9", "10", "11", "12", "3"};
  ASSERT_TRUE(VeltaClawDisplay::arrange(parts, stuck, VeltaClawDisplay::isRightPart, random));
  EXPECT_EQ(shuffles, VeltaClawDisplay::kMaxShuffles);
  EXPECT_TRUE(anyRightShown(parts));
  EXPECT_EQ(parts[6], "12");  // only the right part changed places, with one of the six
  EXPECT_FALSE(VeltaClawDisplay::isRightPart(parts.back()));
}

TEST(VeltaClawDisplay, WithNoRightPartTheDisplayIsKept) {
  engine::Random random(3);
  auto stuck = [](Parts&) {};
  Parts parts = {"6", "7", "8", "9", "10", "11", "12"};
  const Parts before = parts;
  EXPECT_FALSE(VeltaClawDisplay::arrange(parts, stuck, VeltaClawDisplay::isRightPart, random));
  EXPECT_EQ(parts, before);
}

}  // namespace
