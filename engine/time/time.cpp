/*
 * Reads the wall clock in Unix milliseconds, preferring an injected clock to the system's.
 */
#include "engine/time/time.h"

#include <chrono>

namespace engine {

int64_t Time::nowUnixMs() const {
  if (wallClock_) return wallClock_();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
