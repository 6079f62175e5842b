#pragma once
// ComponentRegistry: every component type that content can name, under its class name, with
// one field list for loading, copying and inspection, and the methods that click bindings and
// host messages call by name. A type registers itself in its own .cpp file with one block:
//
//   RUMO_COMPONENT(GameRepairTobbe) {
//     type.field("panel", &GameRepairTobbe::panel)
//         .field("soundObject", &GameRepairTobbe::soundObject)
//         .field("gameObjPrefabList", &GameRepairTobbe::gameObjPrefabList)
//         .method("startGame", &GameRepairTobbe::startGame);
//   }
//   RUMO_RECORD(StickerInfo) { type.field("pos", &StickerInfo::pos); }
//   RUMO_ENUM(GameScene::CALL_TYPE, {"START_GAME", GameScene::CALL_TYPE::START_GAME},
//             {"NEXT_STEP", GameScene::CALL_TYPE::NEXT_STEP})
//
// Fields a template leaves out keep the member's declared default; the others are written in
// the order they are registered (so a position can follow the anchors it is measured from).
// Every component also has the field "enabled". A member behind accessors registers with
// .property("interactable", &Selectable::interactable, &Selectable::setInteractable). A library
// whose types register this way is linked whole into the programs that load content
// (rumo_link_components in engine/content/CMakeLists.txt), since nothing else refers to a type that
// only content names.

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/content/field_codec.h"
#include "engine/content/type_info.h"
#include "engine/log/trace.h"

namespace engine {

namespace detail {
std::string unqualifiedName(std::string_view qualified);
void registrationError(const std::string& text);
uint64_t& registryGeneration();
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

  // A member of T or of a base of T; its C++ type gives the field kind (field_codec.h).
  template <class M, class C>
  TypeBuilder& field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member belongs to the type or a base of it");
    FieldInfo f;
    f.name = std::move(name);
    f.type = FieldCodec<M>::type();
    f.read = [member](const void* owner) { return FieldCodec<M>::read(self(owner)->*member); };
    f.write = [member](void* owner, const FieldValue& v, RefResolver& refs) {
      FieldCodec<M>::write(self(owner)->*member, v, refs);
    };
    addField(std::move(f));
    return *this;
  }

  // A value behind a getter and a setter (a member that must not be written directly).
  template <class R, class C, class S>
  TypeBuilder& property(std::string name, R (C::*get)() const, void (C::*set)(S)) {
    static_assert(std::is_base_of_v<C, T>, "the accessors belong to the type or a base of it");
    using M = std::remove_cvref_t<R>;
    static_assert(std::is_same_v<M, std::remove_cvref_t<S>>, "getter and setter of one type");
    FieldInfo f;
    f.name = std::move(name);
    f.type = FieldCodec<M>::type();
    f.read = [get](const void* owner) { return FieldCodec<M>::read((self(owner)->*get)()); };
    f.write = [get, set](void* owner, const FieldValue& v, RefResolver& refs) {
      M value = (self(owner)->*get)();
      FieldCodec<M>::write(value, v, refs);
      (self(owner)->*set)(std::move(value));
    };
    addField(std::move(f));
    return *this;
  }

  // A method called by name: no argument, an int, or a text (std::string, const std::string&
  // or std::string_view). Its result, if any, is dropped.
  template <class R, class C>
  TypeBuilder& method(std::string name, R (C::*fn)()) {
    return add(std::move(name), ArgKind::None, [fn](T& t, const MethodArg&) { (t.*fn)(); });
  }
  template <class R, class C>
  TypeBuilder& method(std::string name, R (C::*fn)() const) {
    return add(std::move(name), ArgKind::None, [fn](T& t, const MethodArg&) { (t.*fn)(); });
  }
  template <class R, class C, class A>
  TypeBuilder& method(std::string name, R (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<Arg, int>) {
      return add(std::move(name), ArgKind::Int,
                 [fn](T& t, const MethodArg& a) { (t.*fn)(a.intValue); });
    } else {
      static_assert(std::is_same_v<Arg, std::string> || std::is_same_v<Arg, std::string_view>,
                    "a method takes no argument, an int or a text");
      return add(std::move(name), ArgKind::Text,
                 [fn](T& t, const MethodArg& a) { (t.*fn)(Arg(a.text)); });
    }
  }

  // A check of a component's content beyond its field types, run when a template is loaded
  // (and so by the packer): the fault, or an empty text. Object references read as none.
  template <class F>
  TypeBuilder& validate(F check) {
    info_->validate_ = [check](const Component& c) -> std::string {
      return check(static_cast<const T&>(c));
    };
    return *this;
  }

  // The fields and methods of a registered base type come first (resolved at first use).
  template <class B>
  TypeBuilder& inherits() {
    static_assert(std::is_base_of_v<B, T>);
    info_->bases_.push_back(&typeid(B));
    ++detail::registryGeneration();
    return *this;
  }

 private:
  static auto* self(const void* owner) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<const T*>(static_cast<const Component*>(owner));
    else
      return static_cast<const T*>(owner);
  }
  static auto* self(void* owner) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(static_cast<Component*>(owner));
    else
      return static_cast<T*>(owner);
  }
  void addField(FieldInfo f);
  template <class F>
  TypeBuilder& add(std::string name, ArgKind arg, F call) {
    MethodInfo m;
    m.name = std::move(name);
    m.arg = arg;
    m.call = [call](Component& c, const MethodArg& a) { call(static_cast<T&>(c), a); };
    info_->methods_.push_back(std::move(m));
    ++detail::registryGeneration();
    return *this;
  }

  TypeInfo* info_;
};

class ComponentRegistry {
 public:
  // The process's registry, with every self-registered type applied.
  static ComponentRegistry& instance();

  using Registrar = void (*)(ComponentRegistry&);
  // Called by the registration macros at static initialisation.
  static bool addRegistrar(Registrar registrar);

  template <class T>
  TypeBuilder<T> component(std::string name) {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>,
                  "a component type is default-constructible");
    TypeInfo& info = add(std::move(name), typeid(T), true);
    info.make_ = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    Component::nameType(typeid(T), info.name());
    return TypeBuilder<T>(info);
  }
  template <class T>
  TypeBuilder<T> record(std::string name) {
    static_assert(std::is_default_constructible_v<T> && std::is_copy_constructible_v<T>);
    TypeInfo& info = add(std::move(name), typeid(T), false);
    info.makeRecord_ = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    return TypeBuilder<T>(info);
  }
  template <class E>
  void enumeration(std::string name, std::initializer_list<std::pair<const char*, E>> values) {
    static_assert(std::is_enum_v<E>);
    EnumInfo info;
    info.name = std::move(name);
    for (const auto& [valueName, value] : values)
      info.values.emplace_back(valueName, static_cast<int>(value));
    addEnum(typeid(E), std::move(info));
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(const std::type_info& type) const;
  const TypeInfo* typeOf(const Component& component) const;  // by its dynamic type
  const EnumInfo* findEnum(const std::type_info& type) const;
  std::vector<const TypeInfo*> types() const;

  // A new component of a registered type, fields at their defaults; none when unknown.
  std::unique_ptr<Component> make(std::string_view typeName) const;

  // Calls a method by name on one component: an int method given a text reads it as a number,
  // a text method given an int gets its decimal form, a method without argument ignores one.
  // False (and a log line) when the type has no such method or the argument does not fit.
  bool call(Component& component, std::string_view method, const MethodArg& arg = {}) const;
  // Calls the method on every component of the object that has it; answers how many did.
  int sendMessage(SceneObject& object, std::string_view method, const MethodArg& arg = {}) const;
  // A button's content binding.
  bool invoke(const ui::ClickBinding& binding) const;

  // The component's registered fields as content would write them (object references as
  // paths from the root of the component's object).
  Json inspect(const Component& component) const;
  Json inspectValue(const FieldType& type, const FieldValue& value) const;

 private:
  ComponentRegistry() = default;
  TypeInfo& add(std::string name, const std::type_info& type, bool component);
  void addEnum(const std::type_info& type, EnumInfo info);

  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::map<std::string, TypeInfo*, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
  std::map<std::type_index, EnumInfo> enums_;
};

// Registers the engine's own component types (sprite renderer, UI, skeleton, audio, physics).
void registerEngineComponents(ComponentRegistry& registry);

template <class T>
void TypeBuilder<T>::addField(FieldInfo f) {
  if (f.name == "enabled" || info_->fieldIndex(f.name) >= 0) {
    // A programming error in a registration block: said in the log, the first one kept.
    detail::registrationError("field " + f.name + " of " + info_->name() +
                              (f.name == "enabled" ? " is built in" : " is registered twice"));
    return;
  }
  info_->own_.push_back(std::move(f));
  ++detail::registryGeneration();  // merged field lists are rebuilt
}

}  // namespace engine

#define RUMO_CONTENT_CONCAT_(a, b) a##b
#define RUMO_CONTENT_CONCAT(a, b) RUMO_CONTENT_CONCAT_(a, b)

#define RUMO_CONTENT_TYPE_(Kind, Class, n)                                                  \
  static void RUMO_CONTENT_CONCAT(rumoDescribe_, n)(::engine::TypeBuilder<Class> & type);   \
  [[maybe_unused]] static const bool RUMO_CONTENT_CONCAT(rumoRegistered_, n) =              \
      ::engine::ComponentRegistry::addRegistrar([](::engine::ComponentRegistry& registry) { \
        auto type = registry.Kind<Class>(::engine::detail::unqualifiedName(#Class));        \
        RUMO_CONTENT_CONCAT(rumoDescribe_, n)(type);                                        \
      });                                                                                   \
  static void RUMO_CONTENT_CONCAT(rumoDescribe_,                                            \
                                  n)([[maybe_unused]] ::engine::TypeBuilder<Class> & type)

// A component type named after its class; the block describes it through `type`.
#define RUMO_COMPONENT(Class) RUMO_CONTENT_TYPE_(component, Class, __COUNTER__)
// A struct used as a nested record in fields.
#define RUMO_RECORD(Class) RUMO_CONTENT_TYPE_(record, Class, __COUNTER__)
// An enum's value names ({"NAME", Enum::NAME}, ...); content may give a name or a number.
#define RUMO_ENUM(Enum, ...) RUMO_CONTENT_ENUM_(Enum, __COUNTER__, __VA_ARGS__)
#define RUMO_CONTENT_ENUM_(Enum, n, ...)                                                     \
  [[maybe_unused]] static const bool RUMO_CONTENT_CONCAT(rumoRegistered_, n) =               \
      ::engine::ComponentRegistry::addRegistrar([](::engine::ComponentRegistry& registry) {  \
        registry.enumeration<Enum>(::engine::detail::unqualifiedName(#Enum), {__VA_ARGS__}); \
      });
