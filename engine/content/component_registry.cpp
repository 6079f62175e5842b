/*
 * Maps C++ types and their names to descriptions of fields and methods, and uses them to create
 * components, call their methods by name and show their values as JSON. Registrars wait in a list
 * until instance() is first called, which builds the registry and runs them. A TypeInfo merges its
 * bases' entries with its own on demand. Calls by name come in through invoke() for one component
 * or sendMessage() for all of an object's that have the method, and both end in call(), which fits
 * the argument to the method.
 */
#include "engine/content/component_registry.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/content/template.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {

const char* assetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Sprite:
      return "sprite";
    case AssetKind::Texture:
      return "texture";
    case AssetKind::Clip:
      return "clip";
    case AssetKind::Skeleton:
      return "skeleton";
    case AssetKind::Controller:
      return "controller";
    case AssetKind::Material:
      return "material";
  }
  return "asset";
}

namespace detail {

// "engine::AudioSource" gives "AudioSource"; a name without :: stays whole.
std::string unqualifiedName(std::string_view qualified) {
  size_t colon = qualified.rfind("::");
  if (colon != std::string_view::npos) qualified.remove_prefix(colon + 2);
  while (!qualified.empty() && qualified.front() == ' ') qualified.remove_prefix(1);
  return std::string(qualified);
}

void registrationError(const std::string& text) {
  log("content registration: " + text);
}

// add() raises this for each type it makes findable; TypeInfo::build() compares it with the count
// of its last merge, so a base registered after its derived type is still picked up.
uint64_t& registryGeneration() {
  static uint64_t generation = 0;
  return generation;
}

const TypeInfo* findRecord(const std::type_info& type) {
  const TypeInfo* info = ComponentRegistry::instance().find(type);
  return info && !info->isComponent() ? info : nullptr;
}

const EnumInfo* findEnum(const std::type_info& type) {
  return ComponentRegistry::instance().findEnum(type);
}

}  // namespace detail

// --- FieldType, EnumInfo ------------------------------------------------------------------

std::string FieldType::describe() const {
  // Lists describe their element in turn, so a list of ints reads "list of int". A type with no
  // registration falls back to a generic word instead of failing.
  auto& registry = ComponentRegistry::instance();
  switch (kind) {
    case FieldKind::Bool:
      return "bool";
    case FieldKind::Int:
      return "int";
    case FieldKind::Float:
      return "float";
    case FieldKind::Text:
      return "text";
    case FieldKind::Enum: {
      const EnumInfo* e = cppType ? registry.findEnum(*cppType) : nullptr;
      return e ? "enum " + e->name : "enum";
    }
    case FieldKind::Vec2:
      return "vec2";
    case FieldKind::Vec3:
      return "vec3";
    case FieldKind::Color:
      return "colour";
    case FieldKind::Object:
      return "object reference";
    case FieldKind::Component: {
      const TypeInfo* t = cppType ? registry.find(*cppType) : nullptr;
      return "reference to a " + (t ? t->name() : std::string("component"));
    }
    case FieldKind::Asset:
      return assetKindName(asset);
    case FieldKind::Template:
      return "template";
    case FieldKind::Click:
      return "click binding";
    case FieldKind::List:
      return "list of " + (element ? element->describe() : std::string("?"));
    case FieldKind::Record: {
      const TypeInfo* t = cppType ? registry.find(*cppType) : nullptr;
      return "record " + (t ? t->name() : std::string("(unregistered)"));
    }
  }
  return "?";
}

std::optional<int> EnumInfo::valueOf(std::string_view valueName) const {
  for (const auto& [n, v] : values)
    if (n == valueName) return v;
  return std::nullopt;
}

const std::string* EnumInfo::nameOf(int value) const {
  for (const auto& [n, v] : values)
    if (v == value) return &n;
  return nullptr;
}

// --- TypeInfo -----------------------------------------------------------------------------

void TypeInfo::build() const {
  if (builtAt_ == detail::registryGeneration()) return;
  all_.clear();
  allMethods_.clear();
  auto hasField = [&](const std::string& n) {
    return std::any_of(all_.begin(), all_.end(), [&](const FieldInfo& f) { return f.name == n; });
  };
  for (const auto& m : methods_) allMethods_.push_back(&m);
  for (const std::type_info* base : bases_) {
    const TypeInfo* b = ComponentRegistry::instance().find(*base);
    if (!b || b == this) continue;
    // b->fields() merges that base first, so fields from further up arrive through it. The first
    // field of a name stays; a later one, own fields included, is dropped.
    for (const auto& f : b->fields())
      if (!hasField(f.name)) all_.push_back(f);
    b->build();
    for (const MethodInfo* m : b->allMethods_)
      if (!method(m->name)) allMethods_.push_back(m);
  }
  for (const auto& f : own_)
    if (!hasField(f.name)) all_.push_back(f);
  builtAt_ = detail::registryGeneration();
}

// The next add() makes a later call rebuild the list, so references and pointers into it are not
// to be kept across registrations.
const std::vector<FieldInfo>& TypeInfo::fields() const {
  build();
  return all_;
}

// The index counts base fields first: with two of them the first own field is 2. It can shift when
// a base is registered later. The result is -1 if there is no such field.
int TypeInfo::fieldIndex(std::string_view fieldName) const {
  const auto& list = fields();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == fieldName) return static_cast<int>(i);
  return -1;
}

const MethodInfo* TypeInfo::method(std::string_view methodName) const {
  if (builtAt_ != detail::registryGeneration()) build();
  for (const MethodInfo* m : allMethods_)
    if (m->name == methodName) return m;
  return nullptr;
}

// Goes up through the bases by registered name. A base that is not registered ends its branch, and
// whatever lies above it is not seen.
bool TypeInfo::isA(std::string_view typeName) const {
  if (name_ == typeName) return true;
  for (const std::type_info* base : bases_) {
    const TypeInfo* b = ComponentRegistry::instance().find(*base);
    if (b && b != this && b->isA(typeName)) return true;
  }
  return false;
}

// Made at the first request and kept, so later calls return the same object; null for a type
// without make_.
const Component* TypeInfo::sample() const {
  if (!sample_ && make_) sample_ = make_();
  return sample_.get();
}

// --- ComponentRegistry --------------------------------------------------------------------

namespace {
// A function's static exists from its first use, so registrars can be added from static
// initialisers in whatever order those run.
std::vector<ComponentRegistry::Registrar>& pendingRegistrars() {
  static std::vector<ComponentRegistry::Registrar> list;
  return list;
}
ComponentRegistry* g_registry = nullptr;
}  // namespace

bool ComponentRegistry::addRegistrar(Registrar registrar) {
  if (g_registry) {
    registrar(*g_registry);
  } else {
    pendingRegistrars().push_back(registrar);
  }
  return true;
}

ComponentRegistry& ComponentRegistry::instance() {
  if (!g_registry) {
    // The samples the registry keeps are Tracked: the table of their slots is made first, so
    // that it is destroyed after the registry at exit.
    (void)detail::slotTable();
    static ComponentRegistry registry;
    // Set before the registrars run: a call that comes back to instance() finds the registry and
    // does not start registering again, and addRegistrar() runs its argument directly instead of
    // growing the list walked below.
    g_registry = &registry;
    // The engine's types go first, so on a clash with a type from a waiting registrar the engine's
    // is kept.
    registerEngineComponents(registry);
    for (Registrar r : pendingRegistrars()) r(registry);
    pendingRegistrars().clear();
  }
  return *g_registry;
}

// Every path returns an entry the caller can fill in. The type is checked before the name; a
// refused entry stays in types_ but in neither map.
TypeInfo& ComponentRegistry::add(std::string name, const std::type_info& type, bool component) {
  if (auto it = byType_.find(std::type_index(type)); it != byType_.end()) {
    detail::registrationError("the C++ type of " + name + " is registered twice; kept " +
                              it->second->name());
    // Further fields land on a scratch entry that nothing can find.
    types_.push_back(std::make_unique<TypeInfo>(name, type, component));
    return *types_.back();
  }
  if (byName_.count(name)) {
    detail::registrationError("two types are named " + name + "; the second is ignored");
    types_.push_back(std::make_unique<TypeInfo>(name, type, component));
    return *types_.back();
  }
  // types_ owns the entries through pointers, so info stays valid while the vector grows. The name
  // is moved from here, hence info->name() below.
  types_.push_back(std::make_unique<TypeInfo>(std::move(name), type, component));
  TypeInfo* info = types_.back().get();
  byName_[info->name()] = info;
  byType_[std::type_index(type)] = info;
  ++detail::registryGeneration();
  return *info;
}

// A second registration of the same type replaces the first without a log line. Enums are looked
// up directly, not merged, so the generation stays.
void ComponentRegistry::addEnum(const std::type_info& type, EnumInfo info) {
  enums_[std::type_index(type)] = std::move(info);
}

const TypeInfo* ComponentRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* ComponentRegistry::find(const std::type_info& type) const {
  auto it = byType_.find(std::type_index(type));
  return it == byType_.end() ? nullptr : it->second;
}

// typeid of a reference gives the object's real class, and the match is exact: an unregistered
// class derived from a registered one finds nothing.
const TypeInfo* ComponentRegistry::typeOf(const Component& component) const {
  return find(typeid(component));
}

const EnumInfo* ComponentRegistry::findEnum(const std::type_info& type) const {
  auto it = enums_.find(std::type_index(type));
  return it == enums_.end() ? nullptr : &it->second;
}

std::vector<const TypeInfo*> ComponentRegistry::types() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : byName_) out.push_back(info);
  return out;
}

std::unique_ptr<Component> ComponentRegistry::make(std::string_view typeName) const {
  const TypeInfo* info = find(typeName);
  return info ? info->make() : nullptr;
}

bool ComponentRegistry::call(Component& component, std::string_view methodName,
                             const MethodArg& arg) const {
  const TypeInfo* info = typeOf(component);
  const MethodInfo* m = info ? info->method(methodName) : nullptr;
  if (!m) {
    log("no method " + std::string(methodName) + " on " + component.typeName());
    return false;
  }
  using Arg = ArgKind;
  if (m->arg == arg.kind || m->arg == Arg::None) {
    m->call(component, arg);
  } else if (arg.kind == Arg::None) {
    m->call(component, MethodArg{m->arg, 0, {}});  // 0 or "", as an unset argument reads
  } else if (m->arg == Arg::Int) {
    // The method wants an int and was given text: "3" passes as 3, while text that is no number
    // stops the call.
    auto number = parseInt(arg.text);
    if (!number) {
      log(info->name() + "." + m->name + " takes a number, not \"" + sanitizeLogText(arg.text) +
          "\"");
      return false;
    }
    m->call(component, MethodArg::of(*number));
  } else {
    // Here a text method was given an int: 3 arrives as "3".
    m->call(component, MethodArg::of(arg.kind == Arg::Int ? std::to_string(arg.intValue) : ""));
  }
  return true;
}

int ComponentRegistry::sendMessage(SceneObject& object, std::string_view methodName,
                                   const MethodArg& arg) const {
  int called = 0;
  Ref<SceneObject> alive(&object);
  for (Component* c : object.components()) {
    if (!alive) break;  // a method destroyed its own object
    const TypeInfo* info = typeOf(*c);
    // An earlier method may have destroyed this component. The lookup comes before call(), which
    // would log each component without the method.
    if (!c->destroyed() && info && info->method(methodName)) {
      call(*c, methodName, arg);
      ++called;
    }
  }
  return called;
}

// The first component that matches decides: if call() rejects its argument the result is false and
// later components are not tried.
bool ComponentRegistry::invoke(const ui::ClickBinding& binding) const {
  SceneObject* target = binding.target.get();
  if (!target) {
    log("click binding " + binding.method + ": its target is gone");
    return false;
  }
  const std::string& wanted = binding.componentType;
  for (Component* c : target->components()) {
    const TypeInfo* info = typeOf(*c);
    // isA() lets a binding name a base type; an empty name accepts any registered component.
    if (!info || (!wanted.empty() && !info->isA(wanted))) continue;
    if (!info->method(binding.method)) continue;
    MethodArg arg;
    if (const int* i = std::get_if<int>(&binding.argument)) arg = MethodArg::of(*i);
    if (const std::string* text = std::get_if<std::string>(&binding.argument))
      arg = MethodArg::of(*text);
    return call(*c, binding.method, arg);
  }
  log("click binding: no " + (wanted.empty() ? std::string("component") : wanted) + " with " +
      binding.method + " on " + target->name());
  return false;
}

// --- inspection ---------------------------------------------------------------------------

namespace {

// Collects from the object up to the root and joins in reverse: a button in a panel under a canvas
// gives "canvas/panel/button". Null gives an empty path.
std::string pathOf(const SceneObject* o) {
  std::vector<const SceneObject*> chain;
  for (; o; o = o->parent()) chain.push_back(o);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->name();
  }
  return path;
}

}  // namespace

// The type says how to read the value. If the value holds another alternative than the kind
// expects, the case breaks out to the null at the end.
Json ComponentRegistry::inspectValue(const FieldType& type, const FieldValue& value) const {
  const auto& v = value.value;
  if (value.unset()) return nullptr;
  switch (type.kind) {
    case FieldKind::Bool:
      if (auto* b = std::get_if<bool>(&v)) return *b;
      break;
    case FieldKind::Int:
      if (auto* i = std::get_if<int>(&v)) return *i;
      break;
    case FieldKind::Float:
      if (auto* f = std::get_if<float>(&v)) return *f;
      break;
    case FieldKind::Text:
      if (auto* s = std::get_if<std::string>(&v)) return *s;
      break;
    case FieldKind::Enum:
      if (auto* i = std::get_if<int>(&v)) {
        const EnumInfo* e = type.cppType ? findEnum(*type.cppType) : nullptr;
        const std::string* name = e ? e->nameOf(*i) : nullptr;
        return name ? Json(*name) : Json(*i);
      }
      break;
    case FieldKind::Vec2:
      if (auto* p = std::get_if<Vec2>(&v)) return Json::array({p->x, p->y});
      break;
    case FieldKind::Vec3:
      if (auto* p = std::get_if<Vec3>(&v)) return Json::array({p->x, p->y, p->z});
      break;
    case FieldKind::Color:
      if (auto* c = std::get_if<Color>(&v)) return Json::array({c->r, c->g, c->b, c->a});
      break;
    case FieldKind::Object:
    case FieldKind::Component:
      if (auto* r = std::get_if<ObjectRefValue>(&v)) {
        // An object is shown by its path, otherwise a node index stands in: node 4 reads "#4".
        // With no object and a negative index the result is null.
        if (r->object) return pathOf(r->object);
        if (r->node >= 0) return "#" + std::to_string(r->node);
        return nullptr;
      }
      break;
    case FieldKind::Asset:
      if (auto* a = std::get_if<AssetValue>(&v)) {
        if (!a->asset) return nullptr;
        // Sprites, textures, clips and materials carry their names; rigs and controllers do
        // not, so those show their kind.
        switch (a->kind) {
          // The kind alone decides the cast, so it has to agree with what asset points to; a wrong
          // one is undefined behaviour.
          case AssetKind::Sprite:
            return static_cast<const Sprite*>(a->asset.get())->name();
          case AssetKind::Texture:
            return static_cast<const Texture*>(a->asset.get())->name();
          case AssetKind::Clip:
            return static_cast<const AudioClip*>(a->asset.get())->name();
          case AssetKind::Material:
            return static_cast<const Material*>(a->asset.get())->name();
          default:
            return assetKindName(a->kind);
        }
      }
      break;
    case FieldKind::Template:
      if (auto* t = std::get_if<TemplateValue>(&v))
        return t->templ ? Json(t->templ->name()) : Json();
      break;
    case FieldKind::Click:
      if (auto* c = std::get_if<ClickValue>(&v)) {
        Json j = Json::object();
        // The target key is present in every case, null without an object; component and arg
        // appear only when set.
        j["target"] = c->target.object ? Json(pathOf(c->target.object)) : Json();
        if (!c->component.empty()) j["component"] = c->component;
        j["method"] = c->method;
        if (c->arg == ArgKind::Int) j["arg"] = c->intArg;
        if (c->arg == ArgKind::Text) j["arg"] = c->textArg;
        return j;
      }
      break;
    case FieldKind::List:
      if (auto* l = std::get_if<ListValue>(&v)) {
        Json j = Json::array();
        // Without an element type the items become nulls, so the length still shows.
        for (const auto& item : l->items)
          j.push_back(type.element ? inspectValue(*type.element, item) : Json());
        return j;
      }
      break;
    case FieldKind::Record:
      if (auto* r = std::get_if<RecordValue>(&v)) {
        const TypeInfo* info = type.cppType ? find(*type.cppType) : nullptr;
        Json j = Json::object();
        if (!info) return j;
        const auto& fields = info->fields();
        // Values pair with fields by index, and the shorter side ends the loop: three fields and
        // two values give two entries.
        for (size_t i = 0; i < fields.size() && i < r->fields.size(); ++i)
          j[fields[i].name] = inspectValue(fields[i].type, r->fields[i]);
        return j;
      }
      break;
  }
  return nullptr;
}

Json ComponentRegistry::inspect(const Component& component) const {
  Json out = Json::object();
  out["type"] = component.typeName();
  out["enabled"] = component.enabled();
  const TypeInfo* info = typeOf(component);
  // An unregistered component still shows its type and enabled state.
  if (!info) return out;
  for (const auto& f : info->fields()) {
    out[f.name] = inspectValue(f.type, f.read(&component));
  }
  return out;
}

}  // namespace engine
