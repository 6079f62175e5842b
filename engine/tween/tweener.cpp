/*
 * Turns a time into a loop number and a progress within that loop, shapes the progress by the ease
 * and hands it to the kind's applyProgress. Everything shown passes through applyAt, which
 * remembers the last pair and skips a repeat. The start must be captured before anything is shown.
 */
#include "engine/tween/tweener.h"

#include <algorithm>
#include <cmath>

#include "engine/time/time.h"

namespace engine {

Tweener::Tweener(float duration) {
  length_ = duration > 0.f ? duration : 0.f;
}

void Tweener::captureStart() {
  captureValues();
  captured_ = true;
}

void Tweener::applyAtOnceIfDue() {
  if (dead_ || early_ || parent_ || ticked_ || length_ > 0 || delay_ > 0) return;
  early_ = true;
  captureStart();
  applyEnd();
}

void Tweener::revertEarlyApply() {
  if (!early_) return;
  early_ = false;
  // Must come before captured_ is cleared: going back needs the start values, which are then read
  // afresh.
  applyAt(0, 0);
  captured_ = false;
  shownLoop_ = -1;
}

void Tweener::setupChanged() {
  if (!early_) return;
  revertEarlyApply();
  applyAtOnceIfDue();
}

bool Tweener::playSegment(double, double to) {
  double length = length_;
  double p = length <= 0 || reached(to, length) ? 1.0 : to / length;
  applyAt(loopsDone_, p);
  return !dead_;
}

bool Tweener::render(double local, bool early, bool late) {
  const double x = local - delay_;
  if (!captured_) {
    if (x < -kTimeEpsilon && !early) return true;
    captureStart();
    if (dead_) return false;
  }
  const int n = nestedLoops();
  const double length = length_;
  int loop = 0;
  double p = 0;
  if (length <= 0) {
    bool after = reached(x, 0);
    loop = after ? n - 1 : 0;
    p = after ? 1 : 0;
  } else if (reached(x, length * n)) {
    loop = n - 1;
    p = late ? std::max(1.0, x / length - loop) : 1.0;
  } else if (x <= 0) {
    p = early ? x / length : 0.0;
  } else {
    // A loop boundary shows the end of the loop before it.
    loop = std::clamp(static_cast<int>(std::ceil(x / length)) - 1, 0, n - 1);
    // With length 0.5 and x = 1.0, ceil(2) - 1 picks loop 1 and p is 2 - 1 = 1, the end of the
    // second loop.
    p = x / length - loop;
  }
  if (!applyAt(loop, p)) return true;
  if (dead_) return false;
  return !hasUpdate() || run(extras_->update);
}

void Tweener::applyEnd() {
  if (!captured_) captureStart();
  // An endless tween has no last loop, so it finishes at the end of the current one.
  int last = parent_ ? nestedLoops() - 1 : (loops_ < 0 ? loopsDone_ : loops_ - 1);
  applyAt(last, 1);
}

void Tweener::applyStart() {
  if (captured_) applyAt(0, 0);
}

bool Tweener::applyAt(int loop, double p) {
  if (dead_ || (loop == shownLoop_ && p == shownProgress_)) return false;
  shownLoop_ = loop;
  shownProgress_ = p;
  float u = static_cast<float>(p);
  if (loopType_ == LoopType::Yoyo && loop % 2 == 1) u = 1.f - u;
  // Past either end (an overshooting sequence curve) the change runs on in a straight line.
  float e = u >= 0.f && u <= 1.f && !ease_.isLinear() ? ease_.evaluate(u) : u;
  // Added after easing: loop 2 at its end gives 1 + 2 = 3, so a move by 10 shows 30.
  if (loopType_ == LoopType::Incremental) e += static_cast<float>(loop);
  applyProgress(e);
  return true;
}

}  // namespace engine
