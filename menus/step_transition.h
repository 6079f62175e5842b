#pragma once
// The blind between two steps of a game: a blind under the game's panel, raised above the
// step's sprites, fades in over 1 s; behind it the finished step goes and the next one comes
// (onCovered); it fades out over 1 s, then onCleared runs and the blind goes. Input is off
// for the whole change because the game turns its flags off before and on in onCleared.
//
//   StepTransition::play(panel, [this] { StepList::swap(old, next); makeStep(_step); },
//                        [this] { callBackWithType(CALL_TYPE::START_GAME); });

#include <functional>

#include "engine/scene/scene_object.h"
#include "engine/tween/sequence.h"

class StepTransition {
 public:
  static constexpr float kFadeInSeconds = 1.f;
  static constexpr float kFadeOutSeconds = 1.f;
  static constexpr int kCoverOrder = 1000;  // above every sprite of the steps

  // Where games vary: most put the blind at scale 200 at the design centre like the host's;
  // some wait before it.
  struct Options {
    bool scaled = true;
    bool centred = true;
    float delay = 0.f;  // game seconds before the blind starts to fade in
  };

  static engine::Sequence& play(engine::SceneObject* parent, std::function<void()> onCovered,
                                std::function<void()> onCleared, const Options& options);
  static engine::Sequence& play(engine::SceneObject* parent, std::function<void()> onCovered,
                                std::function<void()> onCleared) {
    return play(parent, std::move(onCovered), std::move(onCleared), Options{});
  }
};
