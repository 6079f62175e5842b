/*
 * Pins exact results for integer parsing, angle wrapping and float-to-int conversion. It compares
 * for equality and not within a tolerance, so the smallest drift in rounding shows.
 */
#include "engine/math/math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Math, ParseIntAcceptsOnlySignAndDigits) {
  struct Case {
    const char* text;
    std::optional<int> want;
  } cases[] = {{"0", 0},         {"42", 42},           {"-7", -7},          {"", std::nullopt},
               {"-", std::nullopt}, {"+3", std::nullopt}, {" 3", std::nullopt}, {"3a", std::nullopt},
               {"2147483647", 2147483647}, {"2147483648", std::nullopt},
               {"-2147483648", -2147483647 - 1}, {"99999999999", std::nullopt}};
  // The text goes into the failure message to tell which row failed.
  for (const auto& c : cases) EXPECT_EQ(parseInt(c.text), c.want) << c.text;
}

TEST(Math, AnglesNormalizeExactlyInFloat32) {
  EXPECT_EQ(normalizeAngle360(-30.f), 330.f);
  EXPECT_EQ(normalizeAngle360(6.f), 6.f);
  EXPECT_EQ(normalizeAngle360(360.f), 0.f);
  EXPECT_EQ(normalizeAngle360(-720.f), 0.f);
  EXPECT_EQ(normalizeAngle360(725.f), 5.f);
}

// 2.5 is the telling case: rounding half up would give 3, while 3.5 gives 4 under both rules.
TEST(Math, RoundingIsHalfToEvenAndCastsTruncate) {
  EXPECT_EQ(roundToInt(2.5f), 2);
  EXPECT_EQ(roundToInt(3.5f), 4);
  EXPECT_EQ(roundToInt(-2.5f), -2);
  EXPECT_EQ(truncToInt(-1.7f), -1);
  EXPECT_EQ(truncToInt(1.7f), 1);
}

}  // namespace
}  // namespace engine
