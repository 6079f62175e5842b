#include "games/repair/velta_pump_fill.h"

#include <gtest/gtest.h>

namespace {

TEST(VeltaPumpFill, PressFillsTheRestAndSwitchesAtHalf) {
  struct Case {
    float percent, duration;
    std::optional<float> halfway;
  };
  for (const Case& c : {Case{0, 6, 3.f},
                        {30, 4.2f, 1.2f},
                        {50, 3, std::nullopt},
                        {80, 1.2f, std::nullopt},
                        {100, 0, std::nullopt}}) {
    VeltaPumpFill fill = VeltaPumpFill::from(c.percent);
    EXPECT_NEAR(fill.duration, c.duration, 1e-5f) << c.percent;
    ASSERT_EQ(fill.halfwayDelay.has_value(), c.halfway.has_value()) << c.percent;
    if (c.halfway) {
      EXPECT_NEAR(*fill.halfwayDelay, *c.halfway, 1e-5f) << c.percent;
    }
  }
}

}  // namespace
