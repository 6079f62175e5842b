/*
 * Plays flip-book clips by choosing a state from parameter values and putting that state's current
 * frame on a sprite renderer. Setters write into values_, and advance() reads them through
 * pickState(), moves the clip clock and calls show(). Every entry point passes through sync()
 * first, which ties the values, state and clock to the controller in use, so indices from one
 * controller are not applied to another.
 */
#include "engine/animator/animator.h"

#include <cmath>

#include "engine/animator/animator_system.h"
#include "engine/log/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"

namespace engine {

void Animator::onCreate() {
  world().service<AnimatorSystem>().add(*this);
}

void Animator::setController(std::shared_ptr<AnimatorController> c) {
  controller = std::move(c);
  sync();
}

void Animator::sync() const {
  // Compared by pointer, so setting the same controller again resets nothing. playing_ keeps the
  // old controller alive, which means a new one cannot turn up at the same address and be mistaken
  // for it.
  if (playing_ == controller) return;
  playing_ = controller;
  values_.clear();
  // No state has the index -1, so the next pick counts as a change and starts its clip from the
  // beginning.
  state_ = -1;
  frame_ = 0;
  time_ = 0.0;
  if (!playing_) return;
  // values_ runs parallel to the controller's parameters: the index found by parameter() serves
  // for both.
  for (const auto& p : playing_->parameters) values_.push_back(p.defaultValue);
}

int Animator::parameter(std::string_view name, ParameterType type) const {
  sync();
  if (!playing_) return -1;
  int i = playing_->findParameter(name);
  if (i < 0 || playing_->parameters[static_cast<size_t>(i)].type != type) return -1;
  return i;
}

void Animator::setBool(std::string_view name, bool value) {
  int i = parameter(name, ParameterType::Bool);
  if (i < 0) {
    log("animator: no bool parameter \"" + std::string(name) + "\"");
    return;
  }
  values_[static_cast<size_t>(i)] = value ? 1 : 0;
}

void Animator::setInt(std::string_view name, int value) {
  int i = parameter(name, ParameterType::Int);
  if (i < 0) {
    log("animator: no int parameter \"" + std::string(name) + "\"");
    return;
  }
  values_[static_cast<size_t>(i)] = value;
}

void Animator::setTrigger(std::string_view name) {
  int i = parameter(name, ParameterType::Trigger);
  if (i < 0) {
    log("animator: no trigger \"" + std::string(name) + "\"");
    return;
  }
  values_[static_cast<size_t>(i)] = 1;
}

void Animator::resetTrigger(std::string_view name) {
  int i = parameter(name, ParameterType::Trigger);
  if (i >= 0) values_[static_cast<size_t>(i)] = 0;
}

bool Animator::getBool(std::string_view name) const {
  int i = parameter(name, ParameterType::Bool);
  return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}

int Animator::getInt(std::string_view name) const {
  int i = parameter(name, ParameterType::Int);
  return i >= 0 ? values_[static_cast<size_t>(i)] : 0;
}

const std::string& Animator::stateName() const {
  // A static string, because the method returns a reference that has to outlive the call.
  static const std::string none;
  sync();
  if (!playing_ || state_ < 0) return none;
  return playing_->states[static_cast<size_t>(state_)].name;
}

// Rules are tried in their stored order and the first whose conditions all hold wins; a rule
// without conditions holds at once. The pick does not depend on the current state, so when no rule
// holds any more the animator returns to the default state.
int Animator::pickState() {
  for (const auto& rule : playing_->rules) {
    bool holds = true;
    for (const auto& c : rule.conditions) {
      int v = values_[static_cast<size_t>(c.parameter)];
      switch (c.op) {
        case ConditionOp::Equals:
          holds = v == c.value;
          break;
        case ConditionOp::NotEquals:
          holds = v != c.value;
          break;
        case ConditionOp::Greater:
          holds = v > c.value;
          break;
        case ConditionOp::Less:
          holds = v < c.value;
          break;
      }
      if (!holds) break;
    }
    // Triggers are cleared only after the whole rule has held. A rule that fails on a later
    // condition leaves its trigger set for the rules after it.
    if (!holds) continue;
    // A trigger is used up by the rule it fired.
    for (const auto& c : rule.conditions)
      if (playing_->parameters[static_cast<size_t>(c.parameter)].type == ParameterType::Trigger &&
          c.value != 0)
        values_[static_cast<size_t>(c.parameter)] = 0;
    return rule.state;
  }
  return playing_->defaultState;
}

void Animator::advance(double dt) {
  sync();
  if (!playing_) return;
  int next = pickState();
  if (next != state_) {
    state_ = next;
    // A newly picked state shows its first frame in this step; dt counts from the next one.
    time_ = 0.0;
  } else {
    // A negative speed freezes the clip like 0 does, so the clock does not run below zero and
    // frame_ stays a valid index.
    time_ += dt * std::max(0.f, speed);
  }
  const AnimatorClip& clip = playing_->states[static_cast<size_t>(state_)];
  int count = static_cast<int>(clip.frames.size());
  // Leaves before show(), which would index into an empty frame list. The renderer keeps the
  // sprite it had.
  if (count == 0) return;
  // The clock tolerance, so that 12 frames at 12 fps land on frame 12 exactly.
  double position = std::floor(time_ * clip.fps + kTimeEpsilon);
  // With 4 frames at 12 fps, half a second gives position 6: a looping clip shows frame 6 mod 4 =
  // 2, a clip without loop stays on its last frame, 3.
  if (clip.loop) {
    frame_ = static_cast<int>(std::fmod(position, static_cast<double>(count)));
  } else {
    frame_ = static_cast<int>(std::min(position, static_cast<double>(count - 1)));
  }
  show();
}

void Animator::show() {
  auto* renderer = object().getComponent<SpriteRenderer>();
  if (!renderer) return;
  const auto& frame =
      playing_->states[static_cast<size_t>(state_)].frames[static_cast<size_t>(frame_)];
  // A null frame is skipped, so the previous sprite stays visible in its place.
  if (frame) renderer->sprite = frame;
}

}  // namespace engine
