/*
 * Checks the easing curves in two ways: a table compares chosen points within 1e-5, and a sweep
 * over the enum demands exact values at both ends and clamping outside 0 to 1.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The curve table: values worked out from the standard equations.
TEST(EaseTest, CurvesGiveTheStandardValues) {
  struct Case {
    EaseCurve curve;
    float t, expected;
  };
  // For example, InExpo at 0.8 is 2^(10 * (0.8 - 1)) = 2^-2 = 0.25.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::InExpo, 0.8f, 0.25f},
      {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutBack, 0.8f, 1.04645056f},
      {Ease::OutElastic, 0.25f, 0.91161165f},
      {Ease::OutElastic, 0.5f, 1.015625f},
      {{Ease::OutElastic, 1.f, 0.1f}, 0.25f, 1.1767767f},
      // An amplitude below 1 reads as 1: the curve of amplitude 1.
      {{Ease::OutElastic, 0.1f}, 0.5f, 1.015625f},
      {Ease::OutBounce, 0.25f, 0.47265625f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 0.8f, 0.94f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.curve.evaluate(c.t), c.expected, 1e-5f)
        << easeName(c.curve.ease) << " at " << c.t;
}

TEST(EaseTest, EveryCurveIsExactAtBothEnds) {
  // Relies on InOutBounce being the last enumerator and on the values running from 0 without gaps.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    auto ease = static_cast<Ease>(i);
    // Exact on purpose: the bare InExpo formula gives 2^-10 at 0, about 0.001, which would fail
    // here.
    EXPECT_EQ(evaluateEase(ease, 0.f), 0.f) << easeName(ease);
    EXPECT_EQ(evaluateEase(ease, 1.f), 1.f) << easeName(ease);
    EXPECT_EQ(evaluateEase(ease, -2.f), 0.f) << easeName(ease) << ": before the start";
    EXPECT_EQ(evaluateEase(ease, 3.f), 1.f) << easeName(ease) << ": after the end";
    float mid = evaluateEase(ease, 0.5f);
    EXPECT_TRUE(mid > -0.5f && mid < 1.5f) << easeName(ease) << " at 0.5 gives " << mid;
  }
}

}  // namespace
}  // namespace engine
