#pragma once
// Tweener: one value going from its start (read when the tween first starts, after its delay) to
// its end over a duration, along its ease. The kinds - moves, scales, turns, jumps, fades and
// values through a setter - are made by the calls of tweens.h.

#include "engine/tween/tween.h"

namespace engine {

class Tweener : public Tween {
 public:
  // A zero-length tween without delay shows its end inside the call that makes it, so code that
  // reads the value right after sees it; its completion callback runs in the next tween phase.
  void applyAtOnceIfDue();
  // Undoes applyAtOnceIfDue (the tween joins a sequence, or gets a delay).
  void revertEarlyApply();

 protected:
  explicit Tweener(float duration);

  // Reads the start value; the end follows from it when the tween is relative.
  virtual void captureValues() = 0;
  // Shows eased progress e: 0 the start, 1 the end, beyond for overshooting curves and
  // incremental loops.
  virtual void applyProgress(float e) = 0;

 private:
  void captureStart() override;
  bool playSegment(double from, double to) override;
  bool render(double local, bool early, bool late) override;
  void applyEnd() override;
  void applyStart() override;
  void setupChanged() override;

  // Shows loop `loop` at progress p of it, unless that is already shown; whether it wrote.
  bool applyAt(int loop, double p);

  int shownLoop_ = -1;  // what applyAt showed last (-1: nothing yet)
  double shownProgress_ = 0;
};

}  // namespace engine
