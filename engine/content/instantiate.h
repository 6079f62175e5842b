#pragma once
// Instantiation: a deep copy of a template, or of a live object tree, with every component and
// field value. References to objects inside the source land on the copy's own objects;
// references to assets, templates and objects outside the source are shared. The copy is built
// apart and placed last, so creation runs as the scene core runs it: an active copy under an
// active parent gets its create and enable calls (pre-order) before instantiate returns, and
// nothing runs in a copy that is inactive or placed under an inactive parent.

#include <optional>
#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/scene/world.h"

namespace engine {

// Designated initialisers read well: instantiate(t, panel, {.active = false, .localScale = one}).
struct InstantiateOptions {
  std::optional<bool> active{};       // default: as the source
  std::optional<std::string> name{};  // default: the source's name followed by "(Clone)"
  std::optional<Vec3> localPosition{};
  std::optional<Vec3> localScale{};
};

// Under `parent`, or as a root of the current scene when parent is none. Returns the copy.
SceneObject* instantiate(const Template& source, SceneObject* parent,
                         const InstantiateOptions& options = {});
SceneObject* instantiate(const SceneObject& source, SceneObject* parent,
                         const InstantiateOptions& options = {});
// The roots of a scene template as roots of the world's scene, in order; every root exists
// before the first one's creation calls run.
std::vector<SceneObject*> instantiateScene(const Template& scene, World& world);

}  // namespace engine
