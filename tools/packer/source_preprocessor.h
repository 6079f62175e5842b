#pragma once
// SourcePreprocessor: expands the directives of content sources into plain JSON, so that
// repetitive content (a check grid, 64 similar rigs, ten mazes, one host template per game) is
// written once:
//   "${expr}"                        a value from the formula language (expression.h); a text
//                                    that is one whole "${...}" keeps the value's type
//   {"$include": "shared/x.json", "with": {vars}, ...keys}
//                                    the file (below content/), its keys overridden by the
//                                    other keys given
//   {"$for": "i" | ["i", "item"], "in": N | [list] | {"range": [a, b(, step)]}, "do": V}
//                                    in a list: one element per round (nested $for splice);
//                                    as the value of a "$..." key: each round's object merged
//                                    into the enclosing object; elsewhere: a list
//   {"$if": "expr", "then": V, "else": W}   likewise, nothing when false without "else"
//   "$let": {name: value, ...}       variables for the rest of the enclosing object, in order
//   "$comment": anything             dropped
// Keys are interpolated like texts. A fault names the file and the place.

#include <optional>
#include <set>
#include <string>

#include "tools/packer/expression.h"

namespace packer {

class SourcePreprocessor {
 public:
  explicit SourcePreprocessor(std::string contentRoot) : root_(std::move(contentRoot)) {}

  // A source file (a path below the content root) with every directive expanded.
  std::optional<Value> load(const std::string& relativePath, Scope& scope, std::string& error);
  // A value read from `file` (named in errors).
  std::optional<Value> expand(const Value& value, Scope& scope, const std::string& file,
                              std::string& error);

  // Every file read so far (relative paths), for the build's dependencies.
  const std::set<std::string>& filesRead() const { return filesRead_; }

 private:
  bool expandInto(const Value& element, Scope& scope, Value& list, int depth);
  std::optional<Value> expandValue(const Value& value, Scope& scope, int depth);
  bool expandObject(const Value& object, Scope& scope, Value& out, int depth);
  std::optional<Value> loadFile(const std::string& path, Scope& scope, int depth);
  bool rounds(const Value& directive, Scope& scope, std::vector<std::map<std::string, Value>>& out);
  bool fail(const std::string& why);

  std::string root_;
  std::string file_;
  std::string error_;
  std::set<std::string> filesRead_;
  std::vector<std::string> includeStack_;
  size_t produced_ = 0;  // values made, bounded against runaway loops
};

}  // namespace packer
