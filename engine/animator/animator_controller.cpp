/*
 * Reads an animator controller from JSON text and checks it completely before handing it out.
 * parseAnimatorController checks the shape, parses, then fills one controller through
 * readParameters, readStates and readRules, in that order, because rules refer to parameters and
 * states by index. Readers report trouble by throwing Failure with the path of the offending
 * value, and the parse function turns that into the result's error.
 */
#include "engine/animator/animator_controller.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/skeleton/json_limits.h"

namespace engine {

// The position in the list is the parameter's identity: conditions store it, and animators use it
// to index their values. Gives -1 for an unknown name, which callers must check before indexing.
int AnimatorController::findParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

using nlohmann::json;

// Not derived from std::exception, so it needs its own catch clause in parseAnimatorController.
struct Failure {
  std::string message;
};

// Every reader throws Failure, caught once at the end: the structure here is flat enough
// that one error path reads better than a chain of checks.
const json& field(const json& obj, const char* key, const std::string& where) {
  // The reference returned points into `obj`, so the parsed document has to outlive its use.
  auto it = obj.find(key);
  if (it == obj.end()) throw Failure{where + ": missing \"" + key + "\""};
  return *it;
}

void expectObject(const json& v, const std::string& where) {
  if (!v.is_object()) throw Failure{where + ": expected an object"};
}

std::string nameOf(const std::string& text, const std::string& where) {
  // The limit counts bytes, not characters, so a name outside ASCII reaches it sooner.
  if (text.empty() || text.size() > kMaxNameBytes) throw Failure{where + ": bad name"};
  return text;
}

int wholeNumber(const json& v, const std::string& where) {
  // Booleans become 1 or 0, which lets bool and int parameters share one integer representation.
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (!v.is_number()) throw Failure{where + ": expected a number"};
  double d = v.get<double>();
  // Accepts 3 and 3.0 but not 2.5. The bound of 1e9 fits a 32-bit int, so the cast below cannot
  // overflow.
  if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 1e9)
    throw Failure{where + ": expected a whole number"};
  return static_cast<int>(d);
}

void readParameters(const json& root, AnimatorController& c) {
  auto it = root.find("parameters");
  if (it == root.end()) return;
  expectObject(*it, "parameters");
  if (it->size() > kMaxParameters) throw Failure{"parameters: too many"};
  // A plain nlohmann object iterates in key order, so parameter indices follow the sorted names
  // and not their order in the text.
  for (const auto& [name, params] : it->items()) {
    std::string where = "parameters." + name;
    expectObject(params, where);
    AnimatorParameter p;
    p.name = nameOf(name, where);
    const json& type = field(params, "type", where);
    if (type == "bool") {
      p.type = ParameterType::Bool;
    } else if (type == "int") {
      p.type = ParameterType::Int;
    } else if (type == "trigger") {
      p.type = ParameterType::Trigger;
    } else {
      throw Failure{where + ".type: \"bool\", \"int\" or \"trigger\""};
    }
    // A default given for a trigger is ignored without an error.
    if (auto d = params.find("default"); d != params.end() && p.type != ParameterType::Trigger)
      p.defaultValue = wholeNumber(*d, where + ".default");
    // A bool's default may be written as a number; 5 becomes 1 here, so that a comparison with
    // true, stored as 1, can match.
    if (p.type == ParameterType::Bool) p.defaultValue = p.defaultValue != 0;
    c.parameters.push_back(std::move(p));
  }
}

void readStates(const json& root, AnimatorController& c, const SpriteResolver& resolve) {
  const json& states = field(root, "states", "controller");
  expectObject(states, "states");
  if (states.empty()) throw Failure{"states: a controller needs a state"};
  if (states.size() > kMaxStates) throw Failure{"states: too many"};
  for (const auto& [name, params] : states.items()) {
    std::string where = "states." + name;
    expectObject(params, where);
    AnimatorClip clip;
    clip.name = nameOf(name, where);
    const json& frames = field(params, "frames", where);
    // An empty list is accepted. Animator::advance() returns early for such a state and leaves the
    // sprite as it is.
    if (!frames.is_array() || frames.size() > kMaxFramesPerState)
      throw Failure{where + ".frames: expected a list of sprite names"};
    for (const auto& f : frames) {
      if (!f.is_string()) throw Failure{where + ".frames: expected sprite names"};
      clip.frameNames.push_back(nameOf(f.get<std::string>(), where + ".frames"));
      // frames and frameNames grow together, one entry each per name. Without a resolver the
      // sprite is null, and Animator::show() passes over it.
      clip.frames.push_back(resolve ? resolve(clip.frameNames.back()) : nullptr);
    }
    if (auto fps = params.find("fps"); fps != params.end()) {
      if (!fps->is_number()) throw Failure{where + ".fps: expected a number"};
      double v = fps->get<double>();
      // Zero is refused along with negative values: it would hold the clip on its first frame.
      if (!std::isfinite(v) || v <= 0.0 || v > kMaxFps) throw Failure{where + ".fps: out of range"};
      clip.fps = static_cast<float>(v);
    }
    if (auto loop = params.find("loop"); loop != params.end()) {
      if (!loop->is_boolean()) throw Failure{where + ".loop: expected true or false"};
      clip.loop = loop->get<bool>();
    }
    c.states.push_back(std::move(clip));
  }
  // Resolved after the loop, because the default may name any of the states. It can be left out
  // only when there is a single state.
  if (auto d = root.find("default"); d != root.end()) {
    if (!d->is_string()) throw Failure{"default: expected a state name"};
    c.defaultState = c.findState(d->get<std::string>());
    if (c.defaultState < 0) throw Failure{"default: unknown state"};
  } else if (c.states.size() > 1) {
    throw Failure{"default: needed when there are several states"};
  }
}

// Reads one entry of a rule's "when". {"hp": {">": 3}} becomes Greater with value 3 if hp is an
// int; {"run": true} becomes value 1 with the condition's initial op. Parameters have to be read
// already, since the name is turned into an index here.
AnimatorCondition readCondition(const AnimatorController& c, const std::string& param,
                                const json& v, const std::string& where) {
  AnimatorCondition cond;
  cond.parameter = c.findParameter(param);
  if (cond.parameter < 0) throw Failure{where + ": unknown parameter \"" + param + "\""};
  ParameterType type = c.parameters[static_cast<size_t>(cond.parameter)].type;
  if (v.is_object()) {
    // With one comparison per entry and one entry per parameter name, a rule cannot test an int
    // against both a lower and an upper bound.
    if (type != ParameterType::Int || v.size() != 1)
      throw Failure{where + ": comparisons are for int parameters, one per condition"};
    auto only = v.begin();
    const std::string& op = only.key();
    const json& value = only.value();
    if (op == "==") {
      cond.op = ConditionOp::Equals;
    } else if (op == "!=") {
      cond.op = ConditionOp::NotEquals;
    } else if (op == ">") {
      cond.op = ConditionOp::Greater;
    } else if (op == "<") {
      cond.op = ConditionOp::Less;
    } else {
      throw Failure{where + ": \"==\", \"!=\", \">\" or \"<\""};
    }
    cond.value = wholeNumber(value, where);
    return cond;
  }
  // wholeNumber() takes booleans and numbers alike, so the kind of value has to be matched to the
  // parameter's type before it is called.
  if (type == ParameterType::Int && !v.is_number())
    throw Failure{where + ": an int parameter compares with a number"};
  if (type != ParameterType::Int && !v.is_boolean())
    throw Failure{where + ": a bool or trigger compares with true or false"};
  // For a trigger, false becomes 0: the condition then holds while the trigger is not set, and
  // firing the rule does not clear it.
  cond.value = wholeNumber(v, where);
  return cond;
}

void readRules(const json& root, AnimatorController& c) {
  auto it = root.find("rules");
  if (it == root.end()) return;
  if (!it->is_array() || it->size() > kMaxRules) throw Failure{"rules: expected a list"};
  // Rules are stored in list order, which is their priority: Animator::pickState() takes the first
  // one that holds.
  for (size_t i = 0; i < it->size(); ++i) {
    const json& r = (*it)[i];
    std::string where = "rules[" + std::to_string(i) + "]";
    expectObject(r, where);
    AnimatorRule rule;
    const json& state = field(r, "state", where);
    if (!state.is_string()) throw Failure{where + ".state: expected a state name"};
    rule.state = c.findState(state.get<std::string>());
    if (rule.state < 0) throw Failure{where + ".state: unknown state"};
    // "when" is required but may be empty. Such a rule always holds, so the rules after it are not
    // reached.
    const json& when = field(r, "when", where);
    expectObject(when, where + ".when");
    if (when.size() > kMaxConditions) throw Failure{where + ".when: too many conditions"};
    for (const auto& [param, value] : when.items())
      rule.conditions.push_back(readCondition(c, param, value, where + ".when." + param));
    c.rules.push_back(std::move(rule));
  }
}

}  // namespace

AnimatorControllerResult parseAnimatorController(std::string_view text,
                                                 const SpriteResolver& resolve) {
  AnimatorControllerResult result;
  // Looks at the raw text before the parser builds anything from it.
  if (auto problem = checkJsonShape(text)) {
    result.error = *problem;
    return result;
  }
  // The last argument turns parse exceptions off, so malformed text comes back as a discarded
  // value, tested next.
  json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    result.error = "not valid JSON";
    return result;
  }
  auto controller = std::make_shared<AnimatorController>();
  try {
    expectObject(root, "controller");
    readParameters(root, *controller);
    readStates(root, *controller, resolve);
    readRules(root, *controller);
  } catch (const Failure& f) {
    result.error = f.message;
    return result;
  } catch (const std::exception& e) {
    // Takes what the readers do not raise themselves, such as a type error from the JSON library
    // or a failure in the sprite resolver that derives from std::exception.
    result.error = std::string("unreadable: ") + e.what();
    return result;
  }
  // Handed over only after all three readers have succeeded. On an error the half-filled
  // controller is dropped and the result carries the message alone.
  result.controller = std::move(controller);
  return result;
}

}  // namespace engine
