#pragma once
// Animator: plays a flip-book controller on a sprite object - each frame of the animation
// phase it picks the state the parameters call for (a change restarts that state's clip),
// advances the clip by scaled time times `speed` (0 freezes it) and shows the frame on the
// object's sprite renderer. Parameters belong to the animator, so two animators of one
// controller are independent; they stay across plays until the controller is cleared.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animator/animator_controller.h"
#include "engine/scene/component.h"

namespace engine {

class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<AnimatorController> controller) {
    setController(std::move(controller));
  }

  std::string typeName() const override { return "Animator"; }

  float speed = 1.f;
  // The controller played (a template field). Any change of it, through setController or
  // directly, resets the parameters to its defaults; the next animation phase then picks a
  // state and starts its clip.
  std::shared_ptr<AnimatorController> controller;
  void setController(std::shared_ptr<AnimatorController> c);

  // Unknown names (or the wrong kind) change nothing and log.
  void setBool(std::string_view name, bool value);
  void setInt(std::string_view name, int value);
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool getBool(std::string_view name) const;
  int getInt(std::string_view name) const;

  // The state now playing ("" before the first pick or without a controller).
  const std::string& stateName() const;
  int frameIndex() const { return frame_; }
  float stateTime() const { return static_cast<float>(time_); }

  // Called by the animator system in the animation phase.
  void advance(double dt);

  void onCreate() override;

 private:
  int parameter(std::string_view name, ParameterType type) const;
  void sync() const;
  int pickState();
  void show();

  // What the parameters and state below belong to (mutable: readers catch up on a swap).
  mutable std::shared_ptr<const AnimatorController> playing_;
  mutable std::vector<int> values_;
  mutable int state_ = -1;
  mutable int frame_ = 0;
  mutable double time_ = 0.0;
};

}  // namespace engine
