/*
 * Expands content JSON into plain JSON: formulas in texts and keys are computed, $for and $if
 * produce or drop values, $let names values, and $include pulls in other files. load() starts from
 * a file and expand() from a value already read; both end in expandValue(), which recurses with
 * expandObject() for objects and expandInto() for list elements. One Scope is passed through all
 * of it, and each push is matched by a pop even on failure. Faults travel up as false or nullopt,
 * while the text of the first one waits in error_.
 */
#include "tools/packer/source_preprocessor.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/content/pack_source.h"

namespace packer {
namespace {

constexpr int kMaxDepth = 200;
constexpr int kMaxIncludeDepth = 32;
// Bounds the total, which the limit on rounds alone does not: two nested loops of 100,000 rounds
// would already ask for 10,000,000,000 values.
constexpr size_t kMaxValues = 20'000'000;
constexpr int64_t kMaxRounds = 100'000;

bool isDirective(const Value& v, const char* key) {
  return v.is_object() && v.contains(key);
}

}  // namespace

// Keeps only the first fault, the one nearest the cause, and returns false so that callers can
// write return fail(...).
bool SourcePreprocessor::fail(const std::string& why) {
  if (error_.empty()) error_ = file_ + ": " + why;
  return false;
}

std::optional<Value> SourcePreprocessor::load(const std::string& relativePath, Scope& scope,
                                              std::string& error) {
  // fail() ignores later faults while error_ holds a text, so the text of an earlier call has to
  // go first.
  error_.clear();
  auto v = loadFile(relativePath, scope, 0);
  if (!v) error = error_;
  return v;
}

std::optional<Value> SourcePreprocessor::expand(const Value& value, Scope& scope,
                                                const std::string& file, std::string& error) {
  error_.clear();
  // The name serves messages only; nothing is read from it here.
  file_ = file;
  auto v = expandValue(value, scope, 0);
  if (!v) error = error_;
  return v;
}

std::optional<Value> SourcePreprocessor::loadFile(const std::string& path, Scope& scope,
                                                  int depth) {
  if (!engine::PackSource::validName(path)) {
    fail("cannot include \"" + path + "\": give a path below content/ without \"..\"");
    return std::nullopt;
  }
  // The stack holds just the files being expanded at this moment. Including one file many times in
  // a row is fine, since it is popped after each use; only a file reached from within itself is
  // refused.
  if (std::find(includeStack_.begin(), includeStack_.end(), path) != includeStack_.end()) {
    fail("\"" + path + "\" includes itself");
    return std::nullopt;
  }
  if (includeStack_.size() >= kMaxIncludeDepth) {
    fail("includes nest deeper than " + std::to_string(kMaxIncludeDepth));
    return std::nullopt;
  }
  std::ifstream in(root_ + "/" + path, std::ios::binary);
  if (!in) {
    fail("cannot read " + path);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Sources may carry // and /* */ comments.
  Value parsed = Value::parse(text.str(), nullptr, false, true);
  std::string outer = file_;
  file_ = path;
  // Parsing runs with exceptions off, so bad text arrives as a discarded value. fail() is called
  // after file_ has been switched, so that the message names the broken file and not the one
  // including it.
  if (parsed.is_discarded()) {
    fail("not valid JSON");
    file_ = outer;
    return std::nullopt;
  }
  // Recorded before expansion, so the file is listed even if a fault inside it stops the work.
  filesRead_.insert(path);
  includeStack_.push_back(path);
  auto v = expandValue(parsed, scope, depth + 1);
  includeStack_.pop_back();
  if (v) file_ = outer;  // on a fault the message keeps naming the inner file
  return v;
}

// Turns a $for into one set of variables per round, in order, without expanding its "do". The
// caller pushes each set before expanding the body.
bool SourcePreprocessor::rounds(const Value& directive, Scope& scope,
                                std::vector<std::map<std::string, Value>>& out) {
  // A misspelt key is refused here instead of being silently ignored.
  for (const auto& [key, value] : directive.items())
    if (key != "$for" && key != "in" && key != "do")
      return fail("unknown key \"" + key + "\" in a $for");
  if (!directive.contains("in") || !directive.contains("do"))
    return fail("a $for needs \"in\" and \"do\"");
  const Value& var = directive["$for"];
  std::string indexName, itemName;
  if (var.is_string()) {
    indexName = var.get<std::string>();
  } else if (var.is_array() && var.size() == 2 && var[0].is_string() && var[1].is_string()) {
    indexName = var[0].get<std::string>();
    itemName = var[1].get<std::string>();
  } else {
    return fail("\"$for\" names a variable, or [index, item]");
  }
  // Expanded before any round starts, so it sees the surrounding variables but not the loop's own.
  auto in = expandValue(directive["in"], scope, 1);
  if (!in) return false;
  std::vector<Value> items;
  if (in->is_number_integer()) {
    int64_t n = in->get<int64_t>();
    if (n < 0 || n > kMaxRounds)
      return fail("a $for runs 0 to " + std::to_string(kMaxRounds) + " rounds");
    for (int64_t i = 0; i < n; ++i) items.emplace_back(i);
  } else if (in->is_array()) {
    for (const auto& item : *in) items.push_back(item);
  } else if (in->is_object() && in->contains("range")) {
    const Value& r = (*in)["range"];
    if (!r.is_array() || r.size() < 2 || r.size() > 3 || !r[0].is_number_integer() ||
        !r[1].is_number_integer() || (r.size() == 3 && !r[2].is_number_integer()))
      return fail("\"range\" is [from, to] or [from, to, step] in whole numbers");
    int64_t from = r[0].get<int64_t>(), to = r[1].get<int64_t>();
    int64_t step = r.size() == 3 ? r[2].get<int64_t>() : 1;
    if (step == 0) return fail("a range's step cannot be 0");
    // The end is excluded and the step's sign gives the direction: [5, 0, -2] yields 5, 3, 1. A
    // range that points the other way, such as [3, 1] with step 1, yields no rounds.
    for (int64_t i = from; step > 0 ? i < to : i > to; i += step) {
      if (static_cast<int64_t>(items.size()) >= kMaxRounds)
        return fail("a $for runs too many rounds");
      items.emplace_back(i);
    }
  } else {
    return fail("\"in\" is a count, a list or {\"range\": [from, to]}");
  }
  for (size_t i = 0; i < items.size(); ++i) {
    std::map<std::string, Value> vars;
    // A single name receives the item itself: "i" over ["a", "b"] is "a", then "b". With two names
    // the first counts from 0 whatever the items are, so over the range [5, 0, -2] it is 0, 1, 2.
    if (itemName.empty()) {
      vars[indexName] = items[i];
    } else {
      vars[indexName] = static_cast<int64_t>(i);
      vars[itemName] = items[i];
    }
    out.push_back(std::move(vars));
  }
  return true;
}

// Appends what an element gives to the list: nothing, one value or many. Because loops write into
// the same list, a $for of 2 around a $for of 3 gives six elements, not two lists of three.
bool SourcePreprocessor::expandInto(const Value& element, Scope& scope, Value& list, int depth) {
  if (depth > kMaxDepth) return fail("values nest deeper than " + std::to_string(kMaxDepth));
  if (isDirective(element, "$for")) {
    std::vector<std::map<std::string, Value>> all;
    if (!rounds(element, scope, all)) return false;
    for (auto& vars : all) {
      scope.push(std::move(vars));
      // The result is checked only after the pop, so a failed round does not leave its variables
      // in the scope.
      bool ok = expandInto(element["do"], scope, list, depth + 1);
      scope.pop();
      if (!ok) return false;
    }
    return true;
  }
  if (isDirective(element, "$if")) {
    for (const auto& [key, value] : element.items())
      if (key != "$if" && key != "then" && key != "else")
        return fail("unknown key \"" + key + "\" in an $if");
    if (!element.contains("then")) return fail("an $if needs \"then\"");
    const Value& cond = element["$if"];
    std::optional<Value> v = cond;
    // A text without ${ is taken as a formula as a whole, so "i > 0" and "${i > 0}" mean the same.
    // Conditions that are not texts are used as they stand.
    if (cond.is_string()) {
      const std::string& text = cond.get_ref<const std::string&>();
      std::string why;
      v = text.find("${") != std::string::npos ? Expression::interpolate(text, scope, why)
                                               : Expression::evaluate(text, scope, why);
      if (!v) return fail(why);
    }
    // Numbers count as true unless 0 and null as false. Everything else that is not a boolean
    // counts as true, even an empty text or list.
    bool yes =
        v->is_boolean() ? v->get<bool>() : (v->is_number() ? v->get<double>() != 0 : !v->is_null());
    // Only the chosen branch is expanded, so the other may use names that do not exist in this
    // case.
    if (yes) return expandInto(element["then"], scope, list, depth + 1);
    if (element.contains("else")) return expandInto(element["else"], scope, list, depth + 1);
    return true;
  }
  auto v = expandValue(element, scope, depth + 1);
  if (!v) return false;
  list.push_back(std::move(*v));
  return true;
}

// Fills out with the expanded keys. The frame pushed here holds the names of this object's $let
// and goes away with it. Loops are left by break, not return, so that the pop at the end is always
// reached; on failure out may be half filled.
bool SourcePreprocessor::expandObject(const Value& object, Scope& scope, Value& out, int depth) {
  scope.push({});
  bool ok = true;
  for (const auto& [key, value] : object.items()) {
    if (key == "$comment") continue;
    if (key == "$let") {
      if (!value.is_object()) {
        ok = fail("\"$let\" holds {name: value}");
        break;
      }
      for (const auto& [name, v] : value.items()) {
        auto e = expandValue(v, scope, depth + 1);
        if (!e) {
          ok = false;
          break;
        }
        // Set at once, so the entries that follow in the same $let can use this name.
        scope.set(name, std::move(*e));
      }
      if (!ok) break;
      continue;
    }
    // Such a key is only a label for messages. In "$cells" with a $for over 4 and a body
    // {"cell_${i}": ...}, the four objects are merged here as cell_0 to cell_3. A key that begins
    // with ${ is an ordinary one with a formula.
    if (!key.empty() && key[0] == '$' && key.rfind("${", 0) != 0) {
      // A generated part, merged into this object.
      Value parts = Value::array();
      if (!expandInto(value, scope, parts, depth + 1)) {
        ok = false;
        break;
      }
      for (auto& part : parts) {
        if (!part.is_object()) {
          ok = fail("\"" + key + "\" must give objects to merge");
          break;
        }
        for (auto& [k, v] : part.items()) {
          if (out.contains(k)) {
            ok = fail("the key \"" + k + "\" is given twice");
            break;
          }
          out[k] = v;
        }
        if (!ok) break;
      }
      if (!ok) break;
      continue;
    }
    std::string error;
    auto k = Expression::interpolate(key, scope, error);
    // A formula that makes up the whole key keeps its type, so "${i}" with a number in i is
    // refused, while "cell_${i}" gives a text.
    if (!k || !k->is_string()) {
      ok = fail(k ? "the key \"" + key + "\" must give a text" : error);
      break;
    }
    auto v = expandValue(value, scope, depth + 1);
    if (!v) {
      ok = false;
      break;
    }
    const std::string& name = k->get_ref<const std::string&>();
    if (out.contains(name)) {
      ok = fail("the key \"" + name + "\" is given twice");
      break;
    }
    out[name] = std::move(*v);
  }
  scope.pop();
  return ok;
}

std::optional<Value> SourcePreprocessor::expandValue(const Value& value, Scope& scope, int depth) {
  if (depth > kMaxDepth) {
    fail("values nest deeper than " + std::to_string(kMaxDepth));
    return std::nullopt;
  }
  if (++produced_ > kMaxValues) {
    fail("the sources expand to more than " + std::to_string(kMaxValues) + " values");
    return std::nullopt;
  }
  if (value.is_string()) {
    std::string error;
    auto v = Expression::interpolate(value.get<std::string>(), scope, error);
    if (!v) fail(error);
    return v;
  }
  // Elements go through expandInto() so that a $for or $if among them can add several values or
  // none.
  if (value.is_array()) {
    Value out = Value::array();
    for (const auto& element : value)
      if (!expandInto(element, scope, out, depth + 1)) return std::nullopt;
    return out;
  }
  if (!value.is_object()) return value;
  if (value.contains("$include")) {
    const Value& path = value["$include"];
    auto p = expandValue(path, scope, depth + 1);
    if (!p) return std::nullopt;
    if (!p->is_string()) {
      fail("\"$include\" names a file");
      return std::nullopt;
    }
    std::map<std::string, Value> vars;
    if (auto with = value.find("with"); with != value.end()) {
      if (!with->is_object()) {
        fail("\"with\" holds {name: value}");
        return std::nullopt;
      }
      for (const auto& [name, v] : with->items()) {
        // Expanded before any of these names is pushed, so the values see the includer's variables
        // and not each other.
        auto e = expandValue(v, scope, depth + 1);
        if (!e) return std::nullopt;
        vars[name] = std::move(*e);
      }
    }
    scope.push(std::move(vars));
    auto included = loadFile(p->get<std::string>(), scope, depth + 1);
    // Popped before the keys beside $include are expanded, so those see the includer's variables
    // but not the ones given in "with".
    scope.pop();
    if (!included) return std::nullopt;
    Value rest = Value::object();
    for (const auto& [k, v] : value.items())
      if (k != "$include" && k != "with") rest[k] = v;
    if (rest.empty()) return included;
    if (!included->is_object()) {
      fail("keys beside \"$include\" need an included object");
      return std::nullopt;
    }
    Value overrides = Value::object();
    if (!expandObject(rest, scope, overrides, depth + 1)) return std::nullopt;
    // Replaces whole keys without merging deeper: "children" beside $include takes the place of
    // the included list. A key the file lacks is added.
    for (auto& [k, v] : overrides.items()) (*included)[k] = v;
    return included;
  }
  if (value.contains("$for") || value.contains("$if")) {
    Value list = Value::array();
    if (!expandInto(value, scope, list, depth + 1)) return std::nullopt;
    // In the place of a single value an $if gives that value, or null when no branch applies; in a
    // list it would add nothing.
    if (value.contains("$if")) return list.empty() ? Value(nullptr) : list[0];
    return list;
  }
  Value out = Value::object();
  if (!expandObject(value, scope, out, depth)) return std::nullopt;
  return out;
}

}  // namespace packer
