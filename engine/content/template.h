#pragma once
// Template: an object tree as content describes it (a prefab): names, active flags, transforms,
// layers, components with their field values, children. Immutable once loaded and shared by
// std::shared_ptr, so a template outlives its pack while a field of a live object holds it.
// instantiate() (instantiate.h) turns it into scene objects.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/field_value.h"
#include "engine/content/type_info.h"
#include "engine/math/math.h"

namespace engine {

struct TemplateComponent {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  // Only the fields the content sets, by index into type->fields(); the rest keep the
  // member's declared default.
  std::vector<std::pair<uint16_t, FieldValue>> fields;
};

struct TemplateNode {
  std::string name;
  bool active = true;
  Vec3 position;
  Vec3 rotation;  // Euler degrees: x 0, y 0 or 180 (a mirror), z free
  Vec3 scale{1, 1, 1};
  int layer = 0;
  int parent = -1;  // index of the parent node (always lower), -1 for the root
  std::vector<TemplateComponent> components;
};

class Template {
 public:
  // `nodes` in pre-order, the root first. A scene template's root is only a container: its
  // children become the scene's roots.
  Template(std::string name, std::vector<TemplateNode> nodes, bool scene = false)
      : name_(std::move(name)), nodes_(std::move(nodes)), scene_(scene) {}

  const std::string& name() const { return name_; }
  const std::vector<TemplateNode>& nodes() const { return nodes_; }
  const TemplateNode& root() const { return nodes_.front(); }
  bool isScene() const { return scene_; }

 private:
  std::string name_;
  std::vector<TemplateNode> nodes_;
  bool scene_;
};

using TemplateRef = std::shared_ptr<const Template>;

}  // namespace engine
