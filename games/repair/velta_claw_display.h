#pragma once
// The rules of Velta's claw machine that do not depend on the scene: which of the fifteen parts
// are right, where the claw aims for a part, how long the claw takes over a distance, and the
// shuffle that puts at least one right part among the six shown.

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/time/random.h"

class VeltaClawDisplay {
 public:
  static constexpr int kShown = 6;          // parts shown at a time
  static constexpr float kClawSpeed = 250;  // design units per second, in x and in y
  // Reshuffles before a right part is moved into view by hand; with five right parts among
  // fifteen a shuffle misses with odds of about 1 in 43, so this is never reached by chance.
  static constexpr int kMaxShuffles = 16;
  static constexpr std::array<engine::Vec2, kShown> kSlots = {
      {{131.5f, 256}, {293.5f, 256}, {454.5f, 256}, {131.5f, 113}, {293.5f, 113}, {454.5f, 113}}};

  // The number a part's name reads as; none for a name that is not a plain decimal integer.
  static std::optional<int> nameNumber(std::string_view name);
  // A part whose name reads as a number below 6 ("1" to "5") is right; a name that is no
  // number is a wrong part.
  static bool isRightPart(std::string_view name);
  // The claw's time over a distance on one axis, whichever way it goes.
  static float carryDuration(float from, float to) { return std::fabs(to - from) / kClawSpeed; }
  // Where the claw goes down to for a part at `position`: part "1" is held off-centre.
  static engine::Vec2 hookTarget(std::string_view name, engine::Vec2 position);

  // Shuffles `list` (with `shuffle`) until one of its first six entries is right. After
  // kMaxShuffles misses a right entry from further back swaps into a random one of the first six
  // slots; with no right entry at all the order stays and the fault is logged. Returns whether
  // a right part is among the first six.
  template <class List, class Shuffle, class IsRight>
  static bool arrange(List& list, Shuffle&& shuffle, IsRight&& isRight, engine::Random& random) {
    const int n = static_cast<int>(std::size(list));
    const int shown = n < kShown ? n : kShown;
    auto firstRight = [&](int from, int to) {
      for (int i = from; i < to; ++i)
        if (isRight(list[static_cast<size_t>(i)])) return i;
      return -1;
    };
    for (int tries = 0; tries < kMaxShuffles; ++tries) {
      shuffle(list);
      if (firstRight(0, shown) >= 0) return true;
    }
    const int back = firstRight(shown, n);
    if (back < 0) {
      engine::log("Velta claw: no right part left to show among " + std::to_string(n));
      return false;
    }
    using std::swap;
    swap(list[static_cast<size_t>(random.intHalfOpen(0, shown))], list[static_cast<size_t>(back)]);
    return true;
  }
};
