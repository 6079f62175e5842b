/*
 * Produces ranged draws from one 32-bit generator. The integer draws first settle an empty range,
 * which uses up nothing, then take a queued value if there is one, and only then advance the
 * generator.
 */
#include "engine/time/random.h"

#include <algorithm>
#include <cmath>

namespace engine {

// PCG32 (XSH RR): small, fast, and fully specified, so results never depend on the library.
void Random::setSeed(uint64_t seed) {
  state_ = 0;
  // The increment must be odd for the state to run through its full period; seed 1 gives 3.
  increment_ = (seed << 1u) | 1u;
  nextBits();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  nextBits();
}

uint32_t Random::nextBits() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + increment_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask covers rot == 0, where a shift by 32 would be undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// The threshold is 2^32 mod bound. For bound 10 it is 6: draws 0 to 5 are thrown away, and the
// 4294967290 left divide evenly by 10.
uint32_t Random::below(uint32_t bound) {
  if (bound <= 1) return 0;
  // Rejection keeps the draw unbiased.
  uint32_t threshold = (0u - bound) % bound;
  for (;;) {
    uint32_t r = nextBits();
    if (r >= threshold) return r % bound;
  }
}

bool Random::takeScripted(double& out) {
  if (scripted_.empty()) return false;
  out = scripted_.front();
  scripted_.pop_front();
  return true;
}

int Random::intClosed(int a, int b) {
  if (b < a) return a;
  double v;
  if (takeScripted(v)) return std::clamp(static_cast<int>(v), a, b);
  auto span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;
  // The full int range has 2^32 values, one too many for below(), so the raw bits serve as the
  // offset.
  if (span > 0xffffffffULL) return static_cast<int>(static_cast<int64_t>(a) + nextBits());
  return static_cast<int>(static_cast<int64_t>(a) + below(static_cast<uint32_t>(span)));
}

int Random::intHalfOpen(int a, int b) {
  if (b <= a) return a;
  double v;
  if (takeScripted(v)) return std::clamp(static_cast<int>(v), a, b - 1);
  auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
  return static_cast<int>(static_cast<int64_t>(a) + below(span));
}

float Random::realClosed(float a, float b) {
  double v;
  if (takeScripted(v)) {
    float lo = std::min(a, b), hi = std::max(a, b);
    return std::clamp(static_cast<float>(v), lo, hi);
  }
  // 24 bits fill a float32 mantissa; dividing by 2^24 - 1 makes both ends reachable.
  float u = static_cast<float>(nextBits() >> 8) / 16777215.f;
  return a + (b - a) * u;
}

}  // namespace engine
