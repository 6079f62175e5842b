#include "games/repair/velta_pump_fill.h"

#include <algorithm>

VeltaPumpFill VeltaPumpFill::from(float percent) {
  const float p = std::clamp(percent, 0.f, 100.f);
  VeltaPumpFill fill;
  fill.duration = (100 - p) * kSecondsPerPercent;
  if (p < kHalf) fill.halfwayDelay = fill.duration - (100 - kHalf) * kSecondsPerPercent;
  return fill;
}
