#pragma once
// AnimationState: what a skeleton is playing - one entry per track (0 .. 63, sparse), each an
// animation with its loop flag, track time and time scale, plus entries queued behind it.
// Tracks apply in ascending order, a higher track over a lower one, with no crossfade.
//
// update() advances the entries and collects their events: a completion at every loop
// boundary k * end (k >= 1) of a looping entry, even several in one update, and one at the
// end of a once entry, which then holds its last pose. A replaced or cleared entry raises
// nothing more. The events are delivered by the owner after the update, so that listeners
// see the new pose and may change the state freely.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine {

class TrackEntry : public Tracked {
 public:
  int trackIndex() const { return track_; }
  const std::string& animationName() const { return name_; }
  bool loop() const { return loop_; }
  // Seconds played since the entry began, growing past the end (loops = trackTime / end).
  float trackTime() const { return static_cast<float>(trackTime_); }
  void setTrackTime(float t);
  float animationEnd() const { return end_; }
  // Where the animation is: loop: track time mod end; once: min(track time, end).
  float animationTime() const;
  bool isComplete() const { return completions_ > 0; }
  float timeScale = 1.f;
  // Seconds still to wait before the track time starts to grow.
  float delay() const { return static_cast<float>(delay_); }

 private:
  friend class AnimationState;
  int track_ = 0;
  int animation_ = 0;  // index into the skeleton data's animations
  std::string name_;
  bool loop_ = false;
  float end_ = 0.f;
  double trackTime_ = 0.0;
  double startTime_ = 0.0;
  double delay_ = 0.0;
  double queuedDelay_ = 0.0;  // as given to addAnimation, for entries waiting in a queue
  int nextLoop_ = 1;          // the next loop boundary to report
  int completions_ = 0;
  bool started_ = false;
  uint64_t serial_ = 0;
  std::unique_ptr<TrackEntry> next_;
};

struct TrackEvent {
  enum class Type { Start, End, Complete, Key };
  Type type = Type::Complete;
  int track = 0;
  std::string animation;
  float trackTime = 0.f;  // for a completion: trunc(trackTime / animationEnd) == loops
  float animationEnd = 0.f;
  int loops = 0;          // completions: the loops finished (1 for a once entry)
  std::string name;       // keyed events: the key's name
  Ref<TrackEntry> entry;  // reads none once the entry was replaced or cleared
};

class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<const SkeletonData> data);

  // Replaces the track's entry (the old one raises nothing); startTime sets the track time,
  // limited to [0, end]. An unknown name sets nothing, logs and gives none.
  Ref<TrackEntry> setAnimation(int track, std::string_view name, bool loop, float startTime = 0.f);
  // Queues behind the track's last entry: it takes over once that one has played `delay` s,
  // or, for delay <= 0, at that entry's next completion plus delay. On an empty track it
  // starts after `delay` s.
  Ref<TrackEntry> addAnimation(int track, std::string_view name, bool loop, float delay = 0.f);
  void clearTrack(int track);
  void clearTracks();

  TrackEntry* current(int track) const;
  bool isPlaying(int track, std::string_view name) const;
  // One past the highest track in use.
  int trackCount() const { return static_cast<int>(tracks_.size()); }

  float timeScale = 1.f;

  // Advances every entry by dt seconds (times this state's and the entry's time scale) and
  // appends its events. Entries made after `serialLimit` (TrackEntry serial, see
  // latestSerial) wait for the next update.
  void update(double dt, std::vector<TrackEvent>& events, uint64_t serialLimit = UINT64_MAX);
  // Poses the skeleton's local values by the playing entries, lowest track first.
  void apply(Skeleton& skeleton) const;

  // The serial of the newest entry made so far in the process.
  static uint64_t latestSerial();

 private:
  std::unique_ptr<TrackEntry> makeEntry(int track, std::string_view name, bool loop);
  bool validTrack(int track) const;
  void completions(TrackEntry& entry, std::vector<TrackEvent>& events);
  void keyEvents(const TrackEntry& entry, double from, double to, bool inclusive,
                 std::vector<TrackEvent>& events) const;

  std::shared_ptr<const SkeletonData> data_;
  std::vector<std::unique_ptr<TrackEntry>> tracks_;
  std::vector<std::unique_ptr<TrackEntry>> retired_;  // ended by a queued successor
};

}  // namespace engine
