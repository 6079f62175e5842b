#pragma once
// The one random source of the system: seedable, with our own mapping from bits to ranges so
// that a seed gives the same draws on every standard library. Draws happen in call order only.
// Closed and half-open draws have distinct names, since the games' wordings differ.

#include <cstdint>
#include <deque>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed);

  // a..b, both included ("from a to b"); b < a gives a.
  int intClosed(int a, int b);
  // a..b-1; b <= a gives a.
  int intHalfOpen(int a, int b);
  // A float32 in [a, b].
  float realClosed(float a, float b);

  // Tests queue exact results: each draw takes the next queued value (clamped to its range)
  // before falling back to the generator.
  void queue(double value) { scripted_.push_back(value); }
  void clearQueue() { scripted_.clear(); }

  uint32_t nextBits();

 private:
  uint32_t below(uint32_t bound);  // uniform in [0, bound)
  bool takeScripted(double& out);

  uint64_t state_ = 0;
  uint64_t increment_ = 0;
  std::deque<double> scripted_;
};

}  // namespace engine
