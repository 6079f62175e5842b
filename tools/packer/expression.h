#pragma once
// Expression: the small formula language of content sources, written inside "${...}":
//   numbers, 'texts', true, false, null, [lists], variables, list[i], record.key,
//   + - * / // %  (whole numbers stay whole except with /; + joins texts),
//   == != < > <= >=, && || !, cond ? a : b, and the functions
//   floor ceil round abs min max len str int pad(n, width).
// Evaluation is pure and deterministic; a fault is an error, never a guess.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace packer {

using Value = nlohmann::ordered_json;

// Variables in nested scopes; the innermost binding of a name wins.
class Scope {
 public:
  void push(std::map<std::string, Value> vars) { frames_.push_back(std::move(vars)); }
  void pop() { frames_.pop_back(); }
  void set(const std::string& name, Value v) { frames_.back()[name] = std::move(v); }
  const Value* find(const std::string& name) const;

 private:
  std::vector<std::map<std::string, Value>> frames_{{}};
};

class Expression {
 public:
  static std::optional<Value> evaluate(std::string_view text, const Scope& scope,
                                       std::string& error);
  // A text with "${...}" parts: a text that is one whole "${...}" gives that value as it is
  // (a number stays a number); otherwise each part is written into the text.
  static std::optional<Value> interpolate(std::string_view text, const Scope& scope,
                                          std::string& error);
  // The text form of a value as interpolation writes it (whole numbers without ".0").
  static std::string toText(const Value& v);
};

}  // namespace packer
