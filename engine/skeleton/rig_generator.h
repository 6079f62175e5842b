#pragma once
// RigGenerator: placeholder characters for content that has no art. From a short description
// - parts as flat coloured shapes on bones, extra named bones, and named animations with their
// lengths - it writes skeleton JSON (the format parseSkeletonData reads) whose every
// animation visibly moves the character: it bounces, tilts, changes colour, squashes or
// sways, one motion per animation in turn, starting and ending in the setup pose so loops
// run smoothly. The packer calls it, so "a character with animations 1, 2, 3 of 1.0, 0.6 and
// 1.2 s" is {"animations": {"1": 1.0, "2": 0.6, "3": 1.2}}.
//
// Description (JSON, every field optional except the animations):
//   "parts": [{"name": "body", "parent": "", "shape": "box" | "ellipse",
//              "color": "#rrggbb[aa]" | [r, g, b(, a)], "size": [w, h], "at": [x, y]}]
//   "bones": [{"name": "hole1", "parent": "body", "at": [x, y]}]  (no shape: for pins)
//   "animations": {"name": seconds, ...}   (in this order)
//   "initial": "name" | {"animation": "name", "track": 0, "loop": true}
// Without parts it makes a small character: a body with a head. Sizes are in skeleton units
// (100 design units at scale 100); parents must come before their children.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/trace.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine {

struct RigPart {
  std::string name;
  std::string parent;  // empty: on the root
  bool shaped = true;  // false: a bone only
  AttachmentShape shape = AttachmentShape::Box;
  Color color{0.9f, 0.6f, 0.2f, 1.f};
  Vec2 size{1.f, 1.f};
  Vec2 at;  // in the parent bone's space
};

struct RigAnimationSpec {
  std::string name;
  float duration = 1.f;
};

struct RigDescription {
  std::vector<RigPart> parts;
  std::vector<RigAnimationSpec> animations;
  std::optional<InitialAnimation> initial;
};

struct RigDescriptionResult {
  std::optional<RigDescription> description;
  std::string error;
  explicit operator bool() const { return description.has_value(); }
};

class RigGenerator {
 public:
  // Reads the short description; an error names the fault.
  static RigDescriptionResult parseDescription(std::string_view json);
  // The skeleton JSON of the rig; its animations keep the given names, order and lengths.
  static Json generate(const RigDescription& description);
  // Both steps at once: skeleton JSON text, or none with `error` set.
  static std::optional<std::string> generateFromDescription(std::string_view json,
                                                            std::string* error = nullptr);
};

}  // namespace engine
