/*
 * Checks the ranges of the draws, their repeatability under a seed and the queue of scripted
 * results.
 */
#include "engine/time/random.h"

#include <gtest/gtest.h>

#include <set>

namespace engine {
namespace {

// With 2000 draws from a fixed seed, every value of such small ranges turns up, so the sets show
// both ends exactly.
TEST(Random, ClosedAndHalfOpenDrawsKeepTheirRanges) {
  Random r(7);
  std::set<int> closed, halfOpen;
  for (int i = 0; i < 2000; ++i) {
    closed.insert(r.intClosed(0, 3));
    halfOpen.insert(r.intHalfOpen(0, 3));
    float f = r.realClosed(-1.f, 1.f);
    ASSERT_GE(f, -1.f);
    ASSERT_LE(f, 1.f);
  }
  EXPECT_EQ(closed, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(halfOpen, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(r.intHalfOpen(5, 5), 5);
  EXPECT_EQ(r.intHalfOpen(5, 2), 5);
  EXPECT_EQ(r.intClosed(4, 4), 4);
}

TEST(Random, SameSeedSameDrawsAndQueuedValuesComeFirst) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.intClosed(0, 100), b.intClosed(0, 100));
  // Queued values leave in the order they were added: 2 fits, 99 becomes 4.
  a.queue(2);
  a.queue(99);
  EXPECT_EQ(a.intHalfOpen(0, 5), 2);
  EXPECT_EQ(a.intHalfOpen(0, 5), 4) << "a queued value is clamped into the draw's range";
}

}  // namespace
}  // namespace engine
