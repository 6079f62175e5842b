#pragma once
// The listeners of one kind of skeleton event (completions, starts, ends, keyed events):
// raised in registration order, duplicates allowed, kept for the skeleton's life unless
// removed by their handle; addOnce listeners go after their first call. A listener may
// change the skeleton, add or remove listeners, or destroy the skeleton's object.

#include <functional>
#include <memory>

#include "engine/event/event.h"
#include "engine/skeleton/animation_state.h"

namespace engine {

class TrackEventHandlers {
 public:
  using Fn = std::function<void(const TrackEvent&)>;

  int add(Fn fn) { return event_.add(std::move(fn)); }
  // Dies with `owner` (a game's component) as well.
  int add(Tracked* owner, Fn fn) { return event_.add(owner, std::move(fn)); }
  int addOnce(Fn fn) {
    auto id = std::make_shared<int>(0);
    // The event's listener list outlives a raise, so removing from inside the call is safe.
    *id = event_.add([this, id, fn = std::move(fn)](const TrackEvent& e) {
      event_.remove(*id);
      fn(e);
    });
    return *id;
  }
  void remove(int handle) { event_.remove(handle); }
  void removeAll() { event_.removeAll(); }
  size_t count() const { return event_.listenerCount(); }

  void raise(const TrackEvent& e) { event_.raise(e); }

 private:
  Event<const TrackEvent&> event_;
};

}  // namespace engine
