#pragma once
// SceneObject: a named node of the scene tree with a transform, an active flag, ordered
// children and components. Objects are owned by their parent (roots by the World); everything
// else refers to them through Ref<SceneObject>. Lookups never return a destroyed object.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

class World;

// The 2D affine part of a transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 operator*(const Affine2& o) const;
  float determinant() const { return a * d - b * c; }
  bool invertible() const;
  Affine2 inverse() const;  // identity when singular
};

class SceneObject : public Tracked {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject() override;

  World& world() const { return *world_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // --- activity -------------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs the create and enable calls of everything it activates before returning.
  void setActive(bool active);
  bool destroyed() const { return dead_; }
  int layer = 0;

  // --- tree -----------------------------------------------------------------------------
  SceneObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t index) const;
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  SceneObject* findChild(std::string_view name) const;           // first direct child
  SceneObject* findChildContaining(std::string_view text) const;  // first direct child
  SceneObject* find(std::string_view path) const;                 // "a/b/c", first per level
  SceneObject* root();
  bool isDescendantOf(const SceneObject* ancestor) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling() { setSiblingIndex(static_cast<int>(parentChildCount()) - 1); }
  // Moves under `parent` (none: a root of the scene). keepWorld keeps the world placement.
  void setParent(SceneObject* parent, bool keepWorld = true);
  // A new empty child, active unless asked otherwise.
  SceneObject* addChild(std::string name, bool active = true);

  // --- components -----------------------------------------------------------------------
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    attachComponent(std::move(owned));
    return raw;
  }
  // Fields may be set on the component before; its create call runs inside when active.
  Component* attachComponent(std::unique_ptr<Component> component);
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (!c->dead_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->dead_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object and its descendants, depth-first, creation order.
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    auto all = getComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  T* getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  std::vector<Component*> components() const;

  // --- transform ------------------------------------------------------------------------
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  void setLocalPosition(Vec2 p) { setLocalPosition(Vec3{p, localPosition_.z}); }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  void setLocalScale(float s) { setLocalScale(Vec3{s, s, s}); }
  // Euler angles as stored; z is free, y is 0 or 180 (a horizontal mirror), x must be 0.
  Vec3 localEulerRaw() const { return localEuler_; }
  // As read back by the system: z brought into [0, 360).
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(Vec3 e);
  float localRotationZ() const { return normalizeAngle360(localEuler_.z); }
  void setLocalRotationZ(float degrees);
  bool mirrored() const { return mirrored_; }

  Affine2 localMatrix() const;
  Affine2 worldMatrix() const;
  Vec3 position() const;  // world
  void setPosition(Vec3 world);
  void setPosition(Vec2 world) { setPosition(Vec3{world, position().z}); }
  float worldRotationZ() const;  // in [0, 360)
  void setWorldRotationZ(float degrees);
  bool worldMirrored() const;
  Vec3 lossyScale() const;
  Vec2 transformPoint(Vec2 local) const { return worldMatrix().apply(local); }
  // A singular transform gives (0, 0) and a log line.
  Vec2 inverseTransformPoint(Vec2 world) const;

  // Bumped on every change of this object's local transform (physics watches for teleports).
  uint64_t transformVersion() const { return transformVersion_; }

 private:
  friend class World;
  friend class Component;

  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : getComponents<T>()) out.push_back(t);
    for (const auto& c : children_) c->collectInChildren<T>(out, includeInactive);
  }
  size_t parentChildCount() const;
  void touchTransform() { ++transformVersion_; }

  World* world_;
  std::string name_;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;  // dead ones until the frame's end

  Vec3 localPosition_;
  Vec3 localScale_{1, 1, 1};
  Vec3 localEuler_;
  bool mirrored_ = false;
  uint64_t transformVersion_ = 0;

  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool dead_ = false;
  bool kept_ = false;        // a root kept across scene loads
  bool attached_ = false;    // owned by a parent or the world's root lists
  bool hasDeadComponents_ = false;
};

}  // namespace engine
