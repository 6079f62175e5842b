/*
 * Builds deep copies of object trees in two passes: first the objects and their components, then
 * the field values, so that a reference can be turned into a pointer to a copy that already
 * exists. The tree grows under a root kept out of the scene and recorded in a Copy. A RefResolver
 * maps references by node index for templates, or by source pointer for live objects. Single
 * copies end in place(), which applies the caller's overrides and only then attaches the root; a
 * scene copy instead gives up its container root and attaches the children one by one.
 */
#include "engine/content/instantiate.h"

#include <set>
#include <unordered_map>

#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// A copy in the making: its objects in the source's pre-order and their components.
struct Copy {
  // Owns the whole tree until it is moved into the world; the pointers in the lists below own
  // nothing.
  std::unique_ptr<SceneObject> root;
  std::vector<SceneObject*> objects;
  // components[i][k] belongs to objects[i]. The template path alone fills the inner lists, but
  // addObject adds an empty one per object so that the outer indices match.
  std::vector<std::vector<Component*>> components;
};

// Reads a reference as indices into the copy: node 2 with component 0 gives components[2][0]. An
// index out of range, -1 included, gives null.
class TemplateRefs : public RefResolver {
 public:
  explicit TemplateRefs(const Copy& copy) : copy_(copy) {}
  SceneObject* object(const ObjectRefValue& ref) override {
    if (ref.node < 0 || ref.node >= static_cast<int>(copy_.objects.size())) return nullptr;
    return copy_.objects[ref.node];
  }
  Component* component(const ObjectRefValue& ref) override {
    // object(ref) doubles as the range check on ref.node, so the indexing below stays in bounds.
    if (ref.component < 0 || !object(ref)) return nullptr;
    const auto& list = copy_.components[ref.node];
    return ref.component < static_cast<int>(list.size()) ? list[ref.component] : nullptr;
  }

 private:
  const Copy& copy_;
};

// Maps source pointers to their copies. A target without an entry is returned as it is, which is
// how references to the outside stay shared. Both maps must be complete before the first field is
// written, or a reference to an object copied later would land on the source.
class LiveRefs : public RefResolver {
 public:
  SceneObject* object(const ObjectRefValue& ref) override {
    auto it = objects.find(ref.object);
    return it != objects.end() ? it->second : ref.object;
  }
  Component* component(const ObjectRefValue& ref) override {
    auto it = components.find(ref.liveComponent);
    return it != components.end() ? it->second : ref.liveComponent;
  }
  std::unordered_map<const SceneObject*, SceneObject*> objects;
  std::unordered_map<const Component*, Component*> components;
};

void setTransform(SceneObject& o, Vec3 position, Vec3 rotation, Vec3 scale) {
  o.setLocalPosition(position);
  // A turn about z alone is set as that single angle; the full Euler form is used just when x or y
  // is set, as in [0, 180, 0].
  if (rotation.x != 0.f || rotation.y != 0.f) {
    o.setLocalEulerAngles(rotation);
  } else {
    o.setLocalRotationZ(rotation.z);
  }
  o.setLocalScale(scale);
}

// A new object of the copy: the root apart from the scene, the others under their parent
// (which is apart too, so nothing runs).
SceneObject* addObject(World& world, Copy& copy, int parent, const std::string& name, bool active) {
  // `parent` is an index into copy.objects, so a parent has to be added before its children; -1
  // makes the root.
  SceneObject* o;
  if (parent < 0) {
    copy.root = world.makeDetached(name);
    o = copy.root.get();
    o->setActive(active);  // apart from the scene this only records the flag
  } else {
    o = world.createObject(name, copy.objects[parent], active);
  }
  copy.objects.push_back(o);
  copy.components.emplace_back();
  return o;
}

SceneObject* place(World& world, Copy& copy, SceneObject* parent,
                   const InstantiateOptions& options) {
  world.service<Content>();  // the world's click bindings and scenes from content
  SceneObject* root = copy.root.get();
  // The overrides go in while the root is still detached, so creation calls run by attach()
  // already see the final name, position, scale and active flag.
  if (options.name) root->setName(*options.name);
  if (options.localPosition) root->setLocalPosition(*options.localPosition);
  if (options.localScale) root->setLocalScale(*options.localScale);
  if (options.active) root->setActive(*options.active);
  return world.attach(std::move(copy.root), parent);
}

Copy buildFromTemplate(const Template& source, World& world) {
  Copy copy;
  const auto& nodes = source.nodes();
  copy.objects.reserve(nodes.size());
  copy.components.reserve(nodes.size());
  for (const auto& node : nodes) {
    SceneObject* o = addObject(world, copy, node.parent, node.name, node.active);
    o->layer = node.layer;
    setTransform(*o, node.position, node.rotation, node.scale);
    auto& made = copy.components.back();
    made.reserve(node.components.size());
    for (const auto& tc : node.components) {
      auto c = tc.type->make();
      // Disabled before it is attached, so the component is never enabled in between.
      if (!tc.enabled) c->setEnabled(false);
      made.push_back(o->attachComponent(std::move(c)));
    }
  }
  // Fields last: a reference may point at any object of the copy.
  TemplateRefs refs(copy);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const auto& node = nodes[i];
    for (size_t k = 0; k < node.components.size(); ++k) {
      Component* c = copy.components[i][k];
      const auto& fields = node.components[k].type->fields();
      // Holds just the fields the template sets; the others keep what make() gave them. An index
      // past the type's field list is skipped.
      for (const auto& [index, value] : node.components[k].fields)
        if (index < fields.size()) fields[index].write(c, value, refs);
    }
  }
  return copy;
}

}  // namespace

SceneObject* instantiate(const Template& source, SceneObject* parent,
                         const InstantiateOptions& options) {
  if (source.nodes().empty()) return nullptr;
  if (source.isScene()) {
    log("template " + source.name() + " is a scene; it is loaded by name, not instantiated");
    return nullptr;
  }
  World& world = parent ? parent->world() : World::current();
  Copy copy = buildFromTemplate(source, world);
  InstantiateOptions named = options;
  if (!named.name) named.name = source.root().name + "(Clone)";
  return place(world, copy, parent, named);
}

SceneObject* instantiate(const SceneObject& source, SceneObject* parent,
                         const InstantiateOptions& options) {
  if (source.destroyed()) return nullptr;
  World& world = source.world();
  auto& registry = ComponentRegistry::instance();
  Copy copy;
  LiveRefs refs;
  std::vector<std::pair<const Component*, Component*>> pairs;
  std::set<std::string> unknown;
  // Each entry pairs a source object with its parent's index in copy.objects, -1 for the root.
  // With children A and B, the root becomes 0 and A becomes 1 with parent 0; B follows A's whole
  // subtree. The walk ends before the copy is attached, so a parent inside the source doesn't make
  // the copy include itself.
  std::vector<std::pair<const SceneObject*, int>> stack{{&source, -1}};
  while (!stack.empty()) {
    auto [from, parentIndex] = stack.back();
    stack.pop_back();
    int index = static_cast<int>(copy.objects.size());
    SceneObject* o = addObject(world, copy, parentIndex, from->name(), from->activeSelf());
    refs.objects[from] = o;
    o->layer = from->layer;
    setTransform(*o, from->localPosition(), from->localEulerRaw(), from->localScale());
    for (Component* c : from->components()) {
      const TypeInfo* type = registry.typeOf(*c);
      if (!type) {
        unknown.insert(c->typeName());
        continue;
      }
      auto made = type->make();
      if (!c->enabled()) made->setEnabled(false);
      Component* raw = o->attachComponent(std::move(made));
      refs.components[c] = raw;
      pairs.emplace_back(c, raw);
    }
    // Children in order: pushed last to first, so the first is copied next.
    const auto& children = from->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      stack.emplace_back(it->get(), index);
  }
  for (const auto& name : unknown) log("instantiate: " + name + " is not registered; not copied");
  // Only registered components got into `pairs`, so typeOf gives a type here.
  for (const auto& [from, to] : pairs) {
    const TypeInfo* type = registry.typeOf(*from);
    for (const auto& f : type->fields()) f.write(to, f.read(from), refs);
  }
  InstantiateOptions named = options;
  if (!named.name) named.name = source.name() + "(Clone)";
  return place(world, copy, parent, named);
}

std::vector<SceneObject*> instantiateScene(const Template& scene, World& world) {
  std::vector<SceneObject*> roots;
  if (scene.nodes().empty()) return roots;
  Copy copy = buildFromTemplate(scene, world);
  // Every root is placed inactive first, then activated in order, so that a root's creation
  // calls find the roots after it in the scene.
  std::vector<std::pair<std::unique_ptr<SceneObject>, bool>> parts;
  SceneObject* container = copy.root.get();
  while (container->childCount() > 0) {
    SceneObject* first = container->child(0);
    // The authored flag is saved before the root is switched off, for the activation loop below.
    bool active = first->activeSelf();
    auto owned = world.detach(first);
    owned->setActive(false);
    parts.emplace_back(std::move(owned), active);
  }
  for (auto& [owned, active] : parts) roots.push_back(world.attach(std::move(owned), nullptr));
  // parts[i] and roots[i] are the same root. Attaching emptied the owning pointer, but the saved
  // flag beside it is still good.
  for (size_t i = 0; i < roots.size(); ++i)
    if (parts[i].second) roots[i]->setActive(true);
  return roots;
}

}  // namespace engine
