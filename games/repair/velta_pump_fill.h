#pragma once
// The timing of one press on Velta's air pump: the gauge fills from where it stands to full at
// 0.06 s per percent, and a press that starts below half switches the tyre's look when the
// gauge passes half.

#include <optional>

struct VeltaPumpFill {
  static constexpr float kSecondsPerPercent = 0.06f;  // a fill from empty takes 6 s
  static constexpr float kHalf = 50;

  float duration = 0;                 // until the gauge is full
  std::optional<float> halfwayDelay;  // until the gauge passes half, when it starts below

  static VeltaPumpFill from(float percent);
};
