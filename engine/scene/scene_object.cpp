/*
 * Implements the scene tree's lookups and moves, the attaching of components and the transform
 * maths. World placement isn't cached: each query walks parent_ up to the root and combines local
 * values, so a change to an ancestor shows at the next read. Setters of world values convert into
 * the parent's space and end in a local setter, which bumps the transform version. A change of
 * parent goes through the World's detach and attach, because ownership moves with it. Dead
 * components stay in components_ for a while, so code that hands them out has to skip them.
 */
#include "engine/scene/scene_object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <typeindex>
#include <typeinfo>

#include "engine/log/log.h"
#include "engine/scene/world.h"

namespace engine {

// --- Affine2 ------------------------------------------------------------------------------

Affine2 Affine2::operator*(const Affine2& o) const {
  // The product applies o first and this second, so a parent's matrix goes on the left of its
  // child's.
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

bool Affine2::invertible() const {
  float det = determinant();
  return std::isfinite(det) && det != 0.f;
}

Affine2 Affine2::inverse() const {
  float det = determinant();
  // The identity stands in for a missing inverse; callers that must tell the two apart ask
  // invertible() first.
  if (!std::isfinite(det) || det == 0.f) return {};
  float inv = 1.f / det;
  Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
  // The translation is undone through the already inverted linear part. For scale 2 and tx 6, r.a
  // is 0.5 and r.tx is -3, so 10 maps back to 2.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

// --- Component ----------------------------------------------------------------------------

World& Component::world() const {
  // object_ is null until attachComponent() sets it, so a component's constructor must not call
  // this.
  return object_->world();
}

namespace {
std::map<std::type_index, std::string>& typeNames() {
  // A static inside the function is built at first use, so names can be registered even during
  // static initialization.
  static std::map<std::type_index, std::string> names;
  return names;
}
}  // namespace

void Component::nameType(const std::type_info& type, std::string name) {
  typeNames()[std::type_index(type)] = std::move(name);
}

std::string Component::typeName() const {
  // As Component is polymorphic, typeid of the object gives its most derived type, not Component.
  const std::type_info& type = typeid(*this);
  if (auto it = typeNames().find(std::type_index(type)); it != typeNames().end()) return it->second;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // __cxa_demangle returns memory from malloc, which the caller frees; on failure the pointer is
  // null and free does nothing.
  std::free(demangled);
  return name;
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled || dead_) return;
  enabled_ = enabled;
  // The flag is already stored, so a component that isn't created or active yet picks it up later
  // without a call now.
  if (!object_ || !object_->activeInHierarchy() || !created_) return;
  if (enabled && !enabledCalled_) {
    // Set before the callback, so an onEnable that disables its own component still gets the
    // matching onDisable.
    enabledCalled_ = true;
    onEnable();
  } else if (!enabled && enabledCalled_) {
    enabledCalled_ = false;
    onDisable();
  }
}

// --- SceneObject --------------------------------------------------------------------------

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::child(size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject* SceneObject::findChild(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

SceneObject* SceneObject::findChildContaining(std::string_view text) const {
  for (const auto& c : children_)
    if (c->name_.find(text) != std::string::npos) return c.get();
  return nullptr;
}

// Takes one name per step, going down from this object. An empty path gives null rather than the
// object itself, and a trailing slash is ignored: "a/" finds the same child as "a".
SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    at = at->findChild(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneObject*>(at == this ? nullptr : at);
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// Starts at the parent, so an object is not its own descendant; setParent() tests that case
// separately.
bool SceneObject::isDescendantOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

size_t SceneObject::parentChildCount() const {
  if (parent_) return parent_->children_.size();
  const auto& roots = kept_ ? world_->keptRoots() : world_->sceneRoots();
  return roots.size();
}

int SceneObject::siblingIndex() const {
  if (!parent_) {
    const auto& roots = kept_ ? world_->keptRoots() : world_->sceneRoots();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == this) return static_cast<int>(i);
    // Reached when the object is in neither root list, as while it is detached.
    return 0;
  }
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return static_cast<int>(i);
  return 0;
}

void SceneObject::setSiblingIndex(int index) {
  if (!parent_) return;  // the order of roots carries no meaning here
  auto& list = parent_->children_;
  int from = siblingIndex();
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from == index) return;
  auto owned = std::move(list[from]);
  list.erase(list.begin() + from);
  // The index is the final position, counted after the removal. Moving A from 0 to 2 in A B C D
  // leaves B C D, then gives B C A D.
  list.insert(list.begin() + index, std::move(owned));
}

SceneObject* SceneObject::addChild(std::string name, bool active) {
  return world_->createObject(std::move(name), this, active);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
  // Moving under itself or a descendant would cut the branch off from the tree as a cycle that
  // owns itself.
  if (dead_ || parent == parent_ || parent == this || (parent && parent->isDescendantOf(this)))
    return;
  if (parent && parent->dead_) return;
  // World values are read before the move, since they depend on the old chain of parents. Without
  // keepWorld the local values stay and are read relative to the new parent.
  Vec3 worldPos = position();
  float worldRot = worldRotationZ();
  bool worldMirror = worldMirrored();
  Vec3 lossy = lossyScale();

  auto owned = world_->detach(this);
  world_->attach(std::move(owned), parent);

  if (keepWorld) {
    setPosition(worldPos);
    bool parentMirror = parent_ ? parent_->worldMirrored() : false;
    // Mirrors combine by exclusive or, so the object needs its own mirror exactly when the new
    // parent's differs from the wanted one.
    mirrored_ = worldMirror != parentMirror;
    localEuler_.y = mirrored_ ? 180.f : 0.f;
    setWorldRotationZ(worldRot);
    Vec3 parentLossy = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    // Divides out the parent's scale: a world scale of 3 under a parent of 2 gives 1.5 locally.
    // Where the parent's scale is zero the world value is kept, to avoid the division.
    auto quotient = [](float v, float p) { return p != 0.f ? v / p : v; };
    localScale_ = {quotient(lossy.x, parentLossy.x), quotient(lossy.y, parentLossy.y),
                   quotient(lossy.z, parentLossy.z)};
    touchTransform();
  }
}

Component* SceneObject::attachComponent(std::unique_ptr<Component> component) {
  if (!component || dead_) return nullptr;
  Component* c = component.get();
  c->object_ = this;
  c->sequence_ = world_->nextSequence();
  // Asked once and cached, so a later change in what executionOrder() returns has no effect on
  // this component.
  c->order_ = c->executionOrder();
  components_.push_back(std::move(component));
  if (activeInHierarchy_) {
    // Set before onCreate so that setEnabled() works normally inside it.
    c->created_ = true;
    c->onCreate();
    // Everything is tested again because onCreate may have disabled or destroyed the component,
    // deactivated the object, or already caused onEnable by toggling the flag.
    if (c->enabled_ && !c->dead_ && activeInHierarchy_ && !c->enabledCalled_) {
      c->enabledCalled_ = true;
      c->onEnable();
    }
    if (!c->dead_) world_->componentAttached(*c);
  }
  return c;
}

// The result is a separate list, so a caller may add components while looping over it.
std::vector<Component*> SceneObject::components() const {
  std::vector<Component*> out;
  for (const auto& c : components_)
    if (!c->dead_) out.push_back(c.get());
  return out;
}

// --- transform ----------------------------------------------------------------------------

void SceneObject::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  touchTransform();
}

void SceneObject::setLocalScale(Vec3 s) {
  localScale_ = s;
  touchTransform();
}

Vec3 SceneObject::localEulerAngles() const {
  return {0.f, mirrored_ ? 180.f : 0.f, normalizeAngle360(localEuler_.z)};
}

void SceneObject::setLocalEulerAngles(Vec3 e) {
  if (e.x != 0.f) log("rotation about x is not supported; read as 0 on " + name_);
  float y = normalizeAngle360(e.y);
  if (y != 0.f && y != 180.f)
    log("rotation about y other than 0 or 180 read as a mirror on " + name_);
  // Only the half turn nearest to y is kept: 190 becomes a mirror, while 45 and 300 become none.
  mirrored_ = y > 90.f && y < 270.f;
  localEuler_ = {0.f, mirrored_ ? 180.f : 0.f, e.z};
  touchTransform();
}

void SceneObject::setLocalRotationZ(float degrees) {
  localEuler_.z = degrees;
  touchTransform();
}

Affine2 SceneObject::localMatrix() const {
  float rad = localEuler_.z * kDegToRad;
  float cs = std::cos(rad), sn = std::sin(rad);
  // Scale, then rotate about z, then mirror horizontally, then translate.
  Affine2 m{cs * localScale_.x, sn * localScale_.x, -sn * localScale_.y,
            cs * localScale_.y, localPosition_.x,   localPosition_.y};
  // Negating the x row mirrors after the rotation and about the object's own origin, as the
  // translation is left alone. At 90 degrees and scale 1, the point (0, 1) goes to (-1, 0)
  // unmirrored and to (1, 0) mirrored.
  if (mirrored_) {
    m.a = -m.a;
    m.c = -m.c;
  }
  return m;
}

Affine2 SceneObject::worldMatrix() const {
  Affine2 m = localMatrix();
  for (const SceneObject* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
  return m;
}

Vec3 SceneObject::position() const {
  Vec2 xy = parent_ ? parent_->worldMatrix().apply(localPosition_.xy()) : localPosition_.xy();
  // Depth is carried apart from the 2D matrix. A local z of 3 under a parent at z 1 with z scale 2
  // gives 7.
  float z = localPosition_.z;
  for (const SceneObject* p = parent_; p; p = p->parent_)
    z = p->localPosition_.z + p->localScale_.z * z;
  return {xy, z};
}

void SceneObject::setPosition(Vec3 world) {
  if (!parent_) {
    setLocalPosition(world);
    return;
  }
  Affine2 pm = parent_->worldMatrix();
  Vec2 local;
  if (pm.invertible()) {
    local = pm.inverse().apply(world.xy());
  } else {
    log("cannot place " + name_ + " under a parent of zero scale");
  }
  float parentZ = parent_->position().z;
  float zScale = parent_->lossyScale().z;
  // Reverses the depth sum of position(): (7 - 1) / 2 gives 3 again. With a zero z scale no local
  // value could reach the target, so the old one stays.
  float z = zScale != 0.f ? (world.z - parentZ) / zScale : localPosition_.z;
  setLocalPosition(Vec3{local, z});
}

bool SceneObject::worldMirrored() const {
  bool m = false;
  // Two mirrors cancel out, so only an odd number on the way to the root counts.
  for (const SceneObject* o = this; o; o = o->parent_) m = m != o->mirrored_;
  return m;
}

float SceneObject::worldRotationZ() const {
  // Each mirror above flips the sense of the rotations below it.
  float angle = 0.f;
  for (const SceneObject* o = this; o; o = o->parent_) {
    bool mirrorAbove = o->parent_ ? o->parent_->worldMirrored() : false;
    angle += mirrorAbove ? -o->localEuler_.z : o->localEuler_.z;
  }
  return normalizeAngle360(angle);
}

void SceneObject::setWorldRotationZ(float degrees) {
  float parentAngle = parent_ ? parent_->worldRotationZ() : 0.f;
  bool mirrorAbove = parent_ ? parent_->worldMirrored() : false;
  float local = degrees - parentAngle;
  // Solves the sum in worldRotationZ() for the local angle. For a target of 10 under a mirrored
  // parent at 30, the difference of -20 becomes 20, which reads back as 30 - 20 = 10.
  if (mirrorAbove) local = -local;
  setLocalRotationZ(normalizeAngle360(local));
}

// Multiplies axis by axis and ignores rotation, so it is exact only while rotated objects have no
// unevenly scaled parents. Mirrors don't show as a negative sign here.
Vec3 SceneObject::lossyScale() const {
  Vec3 s = localScale_;
  for (const SceneObject* p = parent_; p; p = p->parent_)
    s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

Vec2 SceneObject::inverseTransformPoint(Vec2 world) const {
  Affine2 m = worldMatrix();
  // Tested here because inverse() would answer with the identity and return the world point
  // unchanged, as if it were local.
  if (!m.invertible()) {
    log("cannot map a point into " + name_ + ": its transform has zero scale");
    return {};
  }
  return m.inverse().apply(world);
}

}  // namespace engine
