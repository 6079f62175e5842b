/*
 * Advances the entries on each track, turns what they pass into events and writes their sampled
 * pose onto a skeleton. setAnimation and addAnimation build entries through one checked factory;
 * update spends a time step on delay, playback and handovers; apply only reads the resulting
 * times. An entry owns its successor, so a track is a linked queue that is destroyed with its
 * head. Events refer to entries, so ended ones are kept until the next update, and events should
 * be handled before it.
 */
#include "engine/skeleton/animation_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/log.h"
#include "engine/time/time.h"

namespace engine {
namespace {
uint64_t g_serial = 0;

// A content fault (a looping animation a few microseconds long) must not flood a frame: per
// entry and update, at most this many completions and as many keyed events.
constexpr int kMaxCompletionsPerUpdate = 1000;
// Bounds the queued entries one track may run through in a single update, as when several have
// zero length. Step time left after the last handover is dropped.
constexpr int kMaxQueueTakeovers = 64;

// The smallest k >= 1 whose boundary k * end is still to come at track time t.
int firstBoundaryAfter(double t, double end) {
  if (end <= 0.0) return 1;
  // Taking off the tolerance keeps a boundary that t sits on as still to come: with end 1, t = 1
  // gives 1 and t = 1.2 gives 2.
  double k = std::ceil((t - kTimeEpsilon) / end);
  if (k < 1.0) return 1;
  // Half the int range leaves room for nextLoop_ to be incremented and keeps the cast defined.
  if (k > static_cast<double>(std::numeric_limits<int>::max() / 2)) {
    return std::numeric_limits<int>::max() / 2;
  }
  return static_cast<int>(k);
}

// The time a completion reports: k * end in float32, nudged until trunc(time / end) == k, so
// that listeners counting loops by that division get exactly k.
float reportedTime(int k, float end) {
  if (end <= 0.f) return 0.f;
  float t = static_cast<float>(static_cast<double>(k) * static_cast<double>(end));
  const float kf = static_cast<float>(k);
  // Rounding may put the quotient on the wrong side of k, so t moves one representable float at a
  // time, at most sixteen each way.
  for (int i = 0; i < 16 && std::trunc(t / end) < kf; ++i)
    t = std::nextafter(t, std::numeric_limits<float>::infinity());
  for (int i = 0; i < 16 && std::trunc(t / end) > kf; ++i)
    t = std::nextafter(t, -std::numeric_limits<float>::infinity());
  return t;
}
}  // namespace

// --- TrackEntry ---------------------------------------------------------------------------

void TrackEntry::setTrackTime(float t) {
  trackTime_ = std::max(0.0, static_cast<double>(t));
  // Boundaries jumped over are not reported, as the search restarts from the new position. Moving
  // back before the end clears completions_, so a once entry can complete again.
  nextLoop_ = firstBoundaryAfter(trackTime_, end_);
  if (!reached(trackTime_, end_)) completions_ = 0;
}

float TrackEntry::animationTime() const {
  if (end_ <= 0.f) return 0.f;
  double end = end_;
  if (!loop_) return static_cast<float>(std::min(trackTime_, end));
  double t = std::fmod(trackTime_, end);
  // At a boundary reached within the clock tolerance the animation has come round to 0.
  if (end - t <= kTimeEpsilon) t = 0.0;
  return static_cast<float>(t);
}

// --- AnimationState -----------------------------------------------------------------------

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

uint64_t AnimationState::latestSerial() {
  return g_serial;
}

bool AnimationState::validTrack(int track) const {
  return track >= 0 && track < kMaxTracks;
}

// Builds an entry without touching any track, so a bad track number or name leaves alone whatever
// plays there. Callers must test for null.
std::unique_ptr<TrackEntry> AnimationState::makeEntry(int track, std::string_view name, bool loop) {
  if (!validTrack(track)) {
    log("skeleton: no track " + std::to_string(track) + " (0 to " + std::to_string(kMaxTracks - 1) +
        ")");
    return nullptr;
  }
  int index = data_->findAnimation(name);
  if (index < 0) {
    log("skeleton: no animation \"" + std::string(name) + "\"");
    return nullptr;
  }
  auto entry = std::make_unique<TrackEntry>();
  entry->track_ = track;
  entry->animation_ = index;
  entry->name_ = std::string(name);
  entry->loop_ = loop;
  entry->end_ = data_->animations[static_cast<size_t>(index)].duration;
  entry->serial_ = ++g_serial;
  return entry;
}

Ref<TrackEntry> AnimationState::setAnimation(int track, std::string_view name, bool loop,
                                             float startTime) {
  auto entry = makeEntry(track, name, loop);
  if (!entry) return {};
  // A non-finite start is caught first, because std::clamp would pass NaN through.
  float start = std::isfinite(startTime) ? std::clamp(startTime, 0.f, entry->end_) : 0.f;
  entry->trackTime_ = start;
  entry->startTime_ = start;
  entry->nextLoop_ = firstBoundaryAfter(start, entry->end_);
  if (tracks_.size() <= static_cast<size_t>(track)) tracks_.resize(static_cast<size_t>(track) + 1);
  // Destroys the old entry together with everything queued behind it.
  tracks_[static_cast<size_t>(track)] = std::move(entry);
  return Ref<TrackEntry>(tracks_[static_cast<size_t>(track)].get());
}

Ref<TrackEntry> AnimationState::addAnimation(int track, std::string_view name, bool loop,
                                             float delay) {
  auto entry = makeEntry(track, name, loop);
  if (!entry) return {};
  // A queued entry keeps the sign, as a negative delay means before the boundary; on an empty
  // track it is raised to 0.
  double d = std::isfinite(delay) ? delay : 0.0;
  Ref<TrackEntry> ref(entry.get());
  if (tracks_.size() <= static_cast<size_t>(track)) tracks_.resize(static_cast<size_t>(track) + 1);
  auto& slot = tracks_[static_cast<size_t>(track)];
  if (!slot) {
    entry->delay_ = std::max(0.0, d);
    slot = std::move(entry);
    return ref;
  }
  TrackEntry* last = slot.get();
  while (last->next_) last = last->next_.get();
  // Stays relative until this entry is next in line, since the takeover time depends on the loops
  // its predecessor has reported by then.
  entry->queuedDelay_ = d;
  last->next_ = std::move(entry);
  return ref;
}

void AnimationState::clearTrack(int track) {
  if (track >= 0 && static_cast<size_t>(track) < tracks_.size())
    tracks_[static_cast<size_t>(track)].reset();
}

void AnimationState::clearTracks() {
  tracks_.clear();
}

TrackEntry* AnimationState::current(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<size_t>(track)].get();
}

bool AnimationState::isPlaying(int track, std::string_view name) const {
  // An entry still waiting out its delay counts as playing; those queued behind it do not.
  const TrackEntry* e = current(track);
  return e && e->name_ == name;
}

void AnimationState::update(double dt, std::vector<TrackEvent>& events, uint64_t serialLimit) {
  // Entries that ended on their own last time have had their events delivered by now.
  retired_.clear();
  // The negated test turns NaN as well as a negative dt into 0. A zero step can still raise Start
  // and a completion already reached.
  if (!(dt > 0.0)) dt = 0.0;
  for (size_t t = 0; t < tracks_.size(); ++t) {
    TrackEntry* entry = tracks_[t].get();
    if (!entry || entry->serial_ > serialLimit) continue;
    double step = dt * std::max(0.f, timeScale) * std::max(0.f, entry->timeScale);
    for (int takeovers = 0; takeovers < kMaxQueueTakeovers; ++takeovers) {
      TrackEntry& e = *tracks_[t];
      // With 0.5 s of delay and a step of 0.6 s, 0.1 s is left to play in this same update.
      if (e.delay_ > 0.0) {
        double wait = std::min(e.delay_, step);
        e.delay_ -= wait;
        step -= wait;
        if (e.delay_ > kTimeEpsilon) break;
        e.delay_ = 0.0;
      }
      // The first pass includes its starting instant in the key window; otherwise a key at time 0
      // would be missed.
      bool first = !e.started_;
      if (first) {
        e.started_ = true;
        events.push_back({TrackEvent::Type::Start,
                          e.track_,
                          e.name_,
                          e.trackTime(),
                          e.end_,
                          0,
                          {},
                          Ref<TrackEntry>(&e)});
      }
      double from = e.trackTime_;
      double to = from + step;
      double takeover = std::numeric_limits<double>::infinity();
      if (e.next_) {
        double d = e.next_->queuedDelay_;
        // A positive delay counts from where the entry began: started at 0.5 with a delay of 2, it
        // hands over at 2.5.
        if (d > 0.0) {
          takeover = e.startTime_ + d;
        } else {
          // The takeover hangs on the next unreported boundary: with end 1, nextLoop_ 3 and a
          // delay of -0.25 it is 2.75. For a once entry long past its end the result lies in the
          // past, so the handover comes at once.
          double boundary = e.loop_ && e.end_ > 0.f ? static_cast<double>(e.nextLoop_) * e.end_
                                                    : static_cast<double>(e.end_);
          takeover = std::max(e.startTime_, boundary + d);
        }
      }
      bool handOver = reached(to, takeover);
      // From 0.9 with a step of 0.3 and a takeover at 1.0, the entry stops at 1.0 and 0.2 remains
      // for its successor. The max keeps a takeover already passed from moving time backwards.
      double stop = handOver ? std::max(from, takeover) : to;
      keyEvents(e, from, stop, first, events);
      e.trackTime_ = stop;
      // Compares against trackTime_, so it must follow the assignment; stopping at the takeover
      // keeps later loops from being reported.
      completions(e, events);
      if (!handOver) {
        e.trackTime_ = to;
        break;
      }
      step = std::max(0.0, to - stop);
      events.push_back({TrackEvent::Type::End,
                        e.track_,
                        e.name_,
                        e.trackTime(),
                        e.end_,
                        0,
                        {},
                        Ref<TrackEntry>(&e)});
      // Detached first, so that the retired entry does not own its successor and destroy it on the
      // next update.
      auto next = std::move(e.next_);
      next->delay_ = 0.0;
      // Kept until the next update, so its last events still reach the listeners.
      retired_.push_back(std::move(tracks_[t]));
      tracks_[t] = std::move(next);
    }
  }
}

void AnimationState::completions(TrackEntry& e, std::vector<TrackEvent>& events) {
  auto push = [&](int k) {
    events.push_back({TrackEvent::Type::Complete,
                      e.track_,
                      e.name_,
                      reportedTime(k, e.end_),
                      e.end_,
                      k,
                      {},
                      Ref<TrackEntry>(&e)});
  };
  if (e.loop_ && e.end_ > 0.f) {
    double end = e.end_;
    int fired = 0;
    // Each boundary is a product, not a running sum, so rounding does not build up. With end 0.6
    // and a track time of 2.0 this reports 1, 2 and 3 and leaves nextLoop_ at 4.
    while (fired < kMaxCompletionsPerUpdate &&
           reached(e.trackTime_, static_cast<double>(e.nextLoop_) * end)) {
      push(e.nextLoop_);
      ++e.nextLoop_;
      ++e.completions_;
      ++fired;
    }
    if (fired == kMaxCompletionsPerUpdate) {
      // Skip what could not be reported rather than carry a backlog forward.
      e.nextLoop_ = firstBoundaryAfter(e.trackTime_ + kTimeEpsilon, end);
    }
  } else if (e.completions_ == 0 && reached(e.trackTime_, e.end_)) {
    // A once entry (or an empty animation) completes once and then holds its end.
    push(1);
    e.completions_ = 1;
  }
}

void AnimationState::keyEvents(const TrackEntry& e, double from, double to, bool inclusive,
                               std::vector<TrackEvent>& events) const {
  const Animation& anim = data_->animations[static_cast<size_t>(e.animation_)];
  if (anim.events.empty() || to < from) return;
  int budget = kMaxCompletionsPerUpdate;
  auto push = [&](const EventKey& key) {
    if (--budget < 0) return;
    events.push_back({TrackEvent::Type::Key, e.track_, e.name_, e.trackTime(), e.end_, 0, key.name,
                      Ref<TrackEntry>(const_cast<TrackEntry*>(&e))});
  };
  // The window is open at its start, so a key on the seam between two updates fires once.
  auto passes = [&](double at) { return (at > from || (inclusive && at >= from)) && at <= to; };
  double end = e.end_;
  if (!e.loop_ || end <= 0.0) {
    for (const auto& key : anim.events)
      if (key.time <= end && passes(key.time)) push(key);
    return;
  }
  double firstLoop = std::floor(from / end);
  double lastLoop = std::floor(to / end);
  // The budget counts only keys that pass, so this bounds the walk when none do: after a huge step
  // just the latest loops are searched.
  firstLoop = std::max(firstLoop, lastLoop - kMaxCompletionsPerUpdate);
  for (double loop = firstLoop; loop <= lastLoop && budget > 0; loop += 1.0) {
    for (const auto& key : anim.events) {
      if (key.time >= end) continue;  // the same instant as the next loop's start
      if (passes(loop * end + key.time)) push(key);
    }
  }
}

// Values come from the setup pose and the sample, not from the current pose, so repeated calls do
// not accumulate. Properties without a timeline keep what they had. The skeleton must share the
// bone and slot order of data_, since one index serves both.
void AnimationState::apply(Skeleton& skeleton) const {
  for (const auto& slot : tracks_) {
    const TrackEntry* e = slot.get();
    if (!e || e->delay_ > 0.0) continue;
    const Animation& anim = data_->animations[static_cast<size_t>(e->animation_)];
    float time = e->animationTime();
    float v[4];
    for (const Timeline& tl : anim.timelines) {
      if (tl.keys.empty()) continue;
      size_t target = static_cast<size_t>(tl.target);
      switch (tl.type) {
        case TimelineType::Translate: {
          const BoneData& setup = data_->bones[target];
          tl.sample(time, v);
          Bone& b = skeleton.bone(target);
          b.x = setup.x + v[0];
          b.y = setup.y + v[1];
          break;
        }
        case TimelineType::Rotate: {
          tl.sample(time, v);
          skeleton.bone(target).rotation = data_->bones[target].rotation + v[0];
          break;
        }
        case TimelineType::Scale: {
          const BoneData& setup = data_->bones[target];
          tl.sample(time, v);
          Bone& b = skeleton.bone(target);
          b.scaleX = setup.scaleX * v[0];
          b.scaleY = setup.scaleY * v[1];
          break;
        }
        case TimelineType::Color:
          tl.sample(time, v);
          skeleton.slot(target).color = {v[0], v[1], v[2], v[3]};
          break;
        case TimelineType::Alpha:
          tl.sample(time, v);
          skeleton.slot(target).color.a = v[0];
          break;
        case TimelineType::Attachment: {
          int k = tl.keyAt(time);
          // A negative index names no key, and the slot then keeps its attachment.
          if (k >= 0) skeleton.slot(target).setAttachmentIndex(tl.names[static_cast<size_t>(k)]);
          break;
        }
      }
    }
  }
}

}  // namespace engine
