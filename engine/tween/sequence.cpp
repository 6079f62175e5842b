/*
 * Keeps tweens and callbacks sorted by start time and plays them as one tween. Building calls
 * insert elements and recompute the length, and the change travels up through enclosing sequences.
 * At top level playSegment steps from one due callback to the next, showing the values of each
 * moment before firing; when nested, the parent uses render for values and nextEvent with
 * fireEventsAt for callbacks. Both ways share the same inner helpers, and the ease bends only the
 * motion. The fired flags record what has run in the current pass, so they are reset before
 * another begins.
 */
#include "engine/tween/sequence.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/time/time.h"
#include "engine/tween/tween_service.h"

namespace engine {
namespace {
// NaN fails the comparison as well and becomes 0, so it cannot upset the sorting by start.
double nonNegative(float seconds) {
  return seconds > 0.f ? static_cast<double>(seconds) : 0.0;
}
}  // namespace

Sequence::~Sequence() = default;

// --- building -------------------------------------------------------------------------------

bool Sequence::canChange(const char* what) {
  if (dead_) return false;
  // Only the outermost sequence ticks, so a nested one is closed to changes through its root's
  // flag.
  if (root().ticked_) {
    log(std::string("a sequence that has played cannot take ") + what);
    return false;
  }
  return true;
}

void Sequence::place(double start, Tween& tween) {
  if (!canChange("a tween") || !service_) return;
  // Walks up from this sequence: holding itself or a sequence around it would form a ring of
  // parents, and root() would never end.
  for (const Tween* t = this; t; t = t->parent_) {
    if (t == &tween) {
      log("a sequence cannot hold itself");
      return;
    }
  }
  auto owned = service_->takeForNesting(tween);
  if (!owned) return;
  if (owned->loops_ < 0) log("an endless loop inside a sequence plays once");
  owned->parent_ = this;
  // upper_bound lands after elements with an equal start, which keeps insertion order: with starts
  // 0, 0.5, 0.5, a new 0.5 goes last.
  auto at = std::upper_bound(elements_.begin(), elements_.end(), start,
                             [](double s, const Element& e) { return s < e.start; });
  elements_.insert(at, Element{start, std::move(owned), {}, false});
  lastInsert_ = start;
  layoutChanged();
}

void Sequence::placeCallback(double start, Callback fn) {
  if (!canChange("a callback")) return;
  auto at = std::upper_bound(elements_.begin(), elements_.end(), start,
                             [](double s, const Element& e) { return s < e.start; });
  elements_.insert(at, Element{start, nullptr, std::move(fn), false});
  lastInsert_ = start;
  layoutChanged();
}

Sequence& Sequence::append(Tween& tween) {
  place(length_, tween);
  return *this;
}

Sequence& Sequence::join(Tween& tween) {
  place(lastInsert_, tween);
  return *this;
}

Sequence& Sequence::insert(float time, Tween& tween) {
  place(nonNegative(time), tween);
  return *this;
}

Sequence& Sequence::prepend(Tween& tween) {
  if (!canChange("a tween") || !service_) return *this;
  if (&tween == this || tween.parent_) {
    place(0, tween);  // refused there, with its reason
    return *this;
  }
  auto owned = service_->takeForNesting(tween);
  if (!owned) return *this;
  if (owned->loops_ < 0) log("an endless loop inside a sequence plays once");
  owned->parent_ = this;
  double span = owned->nestedSpan();
  // Moving every start by the same span keeps the order sorted. intervalEnd_ has to move too, or
  // room left by an interval would shrink by that span.
  for (auto& e : elements_) e.start += span;
  intervalEnd_ += span;
  elements_.insert(elements_.begin(), Element{0, std::move(owned), {}, false});
  lastInsert_ = 0;
  layoutChanged();
  return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
  if (!canChange("an interval")) return *this;
  // Taken before the length grows, so a following join starts together with the interval, not
  // after it.
  lastInsert_ = length_;
  // An interval has no element of its own. Without this mark layoutChanged would lose a trailing
  // one: a 0.5 s tween and a 0.5 s interval give a mark, and so a length, of 1.
  intervalEnd_ = std::max(intervalEnd_, length_ + nonNegative(seconds));
  layoutChanged();
  return *this;
}

Sequence& Sequence::appendCallback(Callback fn) {
  placeCallback(length_, std::move(fn));
  return *this;
}

Sequence& Sequence::insertCallback(float time, Callback fn) {
  placeCallback(nonNegative(time), std::move(fn));
  return *this;
}

void Sequence::layoutChanged() {
  // Recomputed from scratch, since a nested tween may have changed its delay or loops. A callback
  // counts as a point, so one at 2 s stretches the timeline to 2 s.
  double length = intervalEnd_;
  for (const auto& e : elements_)
    length = std::max(length, e.start + (e.tween ? e.tween->nestedSpan() : 0.0));
  length_ = length;
  spanChanged();
}

// --- playing --------------------------------------------------------------------------------

double Sequence::shapedTime(double position) const {
  // Positions outside the timeline pass through unshaped; the ease itself may still answer beyond
  // it, as OutBack does.
  if (ease_.isLinear() || length_ <= 0 || position < 0 || position > length_) return position;
  return length_ * ease_.evaluate(static_cast<float>(position / length_));
}

bool Sequence::renderElements(double shaped, bool early, bool late) {
  // Going back, later elements undo first, so the earliest one's values win, as they did.
  const bool forward = shaped >= shown_;
  shown_ = shaped;
  const size_t n = elements_.size();
  for (size_t j = 0; j < n; ++j) {
    Element& e = elements_[forward ? j : n - 1 - j];
    if (!e.tween) continue;
    // Only elements touching an end of the timeline may run past it; the others hold their start
    // or end values when the curve overshoots.
    bool first = early && e.start <= kTimeEpsilon;
    bool last = late && e.start + e.tween->nestedSpan() >= length_ - kTimeEpsilon;
    if (!e.tween->render(shaped - e.start, first, last)) return false;
  }
  return !dead_;
}

double Sequence::nextInnerEvent(double until) const {
  const double limit = until + kTimeEpsilon;
  double best = kNever;
  for (const auto& e : elements_) {
    if (e.start > limit || e.start >= best) break;  // nothing of an element comes before its start
    if (!e.tween) {
      if (!e.fired) best = e.start;
    } else if (double t = e.tween->nextEvent(until - e.start); t != kNever) {
      best = std::min(best, e.start + t);
    }
  }
  return best;
}

bool Sequence::fireInnerAt(double time) {
  const double limit = time + kTimeEpsilon;
  for (auto& e : elements_) {
    if (e.start > limit) break;
    if (!e.tween) {
      if (e.fired) continue;
      // Marked before the call, so a callback that pauses the sequence is not run again when play
      // resumes.
      e.fired = true;
      if (!run(e.callback)) return false;
    } else if (e.tween->nextEvent(time - e.start) != kNever) {
      if (!e.tween->fireEventsAt(time - e.start)) return false;
    }
  }
  return true;
}

void Sequence::resetInner() {
  for (auto& e : elements_) {
    e.fired = false;
    if (e.tween) e.tween->resetPass();
  }
}

bool Sequence::playSegment(double from, double to) {
  for (;;) {
    double due = nextInnerEvent(to);
    if (due == kNever) break;
    // The playhead never steps back behind where this segment began, even for a callback due
    // slightly earlier.
    due = std::max(due, from);
    // Each callback sees the values of its moment.
    if (!renderElements(shapedTime(due), true, true)) return false;
    uint32_t epoch = epoch_;
    if (!fireInnerAt(due)) {
      // After a pause the playhead stays at the callback's moment, so others due then still run on
      // play. A changed epoch means a restart, whose position must not be overwritten.
      if (!dead_ && paused_ && epoch == epoch_) loopPos_ = due;
      return false;
    }
  }
  return renderElements(shapedTime(to), true, true);
}

void Sequence::beginPass() {
  resetInner();
}

bool Sequence::render(double local, bool early, bool late) {
  const double x = local - delay_;
  const int n = nestedLoops();
  double position;
  if (length_ <= 0) {
    position = reached(x, 0) ? 0 : x;
  } else if (reached(x, length_ * n)) {
    // With length 0.5, two loops and x = 1.1, a late render continues the last pass at 0.6;
    // otherwise it holds at 0.5.
    position = late ? std::max(length_, x - length_ * (n - 1)) : length_;
  } else if (x <= 0) {
    position = x;
  } else {
    // ceil minus 1 makes a boundary belong to the pass that ends there. With length 0.5, x = 0.5
    // gives pass 0 at 0.5, and x = 0.75 gives pass 1 at 0.25.
    int pass = std::clamp(static_cast<int>(std::ceil(x / length_)) - 1, 0, n - 1);
    position = x - length_ * pass;
  }
  return renderElements(shapedTime(position), early, late);
}

double Sequence::nextEvent(double until) const {
  double best = nextOwnEvent(until, false);
  const double base = delay_ + length_ * pass_;
  double inner = nextInnerEvent(until - base);
  if (inner != kNever) {
    best = std::min(best, base + inner);
  } else if (pass_ + 1 < nestedLoops() && base + length_ <= until + kTimeEpsilon) {
    best = std::min(best, base + length_);  // the next pass begins
  }
  return std::min(best, nextOwnEvent(until, true));
}

bool Sequence::fireEventsAt(double time) {
  if (!fireOwnStart(time)) return false;
  const double base = delay_ + length_ * pass_;
  if (time - base >= -kTimeEpsilon && !fireInnerAt(time - base)) return false;
  if (!fireOwnEnds(time)) return false;
  // Moves on only when nothing in this pass is left to run, since resetInner would forget it. The
  // callbacks at the start of the new pass are found by the next nextEvent call.
  if (pass_ + 1 < nestedLoops() && base + length_ <= time + kTimeEpsilon &&
      nextInnerEvent(length_) == kNever) {
    ++pass_;
    resetInner();
  }
  return true;
}

void Sequence::resetPass() {
  Tween::resetPass();
  pass_ = 0;
  resetInner();
}

void Sequence::applyEnd() {
  for (auto& e : elements_)
    if (e.tween) e.tween->applyEnd();
  shown_ = length_;
}

void Sequence::applyStart() {
  // In reverse, so that where several tweens write the same value the earliest one's start is what
  // remains.
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
    if (it->tween) it->tween->applyStart();
  shown_ = 0;
}

bool Sequence::bindingsAlive() const {
  if (!Tween::bindingsAlive()) return false;
  // One lost inner binding counts as the loss of the whole sequence.
  for (const auto& e : elements_)
    if (e.tween && !e.tween->bindingsAlive()) return false;
  return true;
}

}  // namespace engine
