#pragma once
// AnimatorController: a flip-book character's clips and the rules that pick one - states
// made of sprite frames (frame rate, loop), bool / int / trigger parameters with defaults,
// and ordered rules: the first rule whose conditions all hold names the state, else the
// default state. Shared (std::shared_ptr) by every animator that plays it; each animator
// keeps its own parameter values and state. The JSON format is in controller_format.md.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/skeleton_data.h"

namespace engine {

class Sprite;

struct AnimatorClip {
  std::string name;
  std::vector<std::string> frameNames;
  std::vector<std::shared_ptr<Sprite>> frames;  // resolved; an unknown name leaves a gap (none)
  float fps = 12.f;
  bool loop = true;
};

enum class ParameterType { Bool, Int, Trigger };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Bool;
  int defaultValue = 0;  // bools and triggers as 0 / 1
};

enum class ConditionOp { Equals, NotEquals, Greater, Less };

struct AnimatorCondition {
  int parameter = 0;
  ConditionOp op = ConditionOp::Equals;
  int value = 0;  // bools and triggers: 1 for true
};

struct AnimatorRule {
  int state = 0;
  std::vector<AnimatorCondition> conditions;  // all must hold
};

class AnimatorController {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorClip> states;
  std::vector<AnimatorRule> rules;
  int defaultState = 0;

  int findParameter(std::string_view name) const;
  int findState(std::string_view name) const;
};

struct AnimatorControllerResult {
  std::shared_ptr<AnimatorController> controller;  // none on failure
  std::string error;
  explicit operator bool() const { return controller != nullptr; }
};

// Parses controller JSON from a pack (untrusted: a fault gives an error, never a crash). The
// caller logs the error with its context. Frames are looked up through `resolve`.
AnimatorControllerResult parseAnimatorController(std::string_view json,
                                                 const SpriteResolver& resolve = {});

}  // namespace engine
