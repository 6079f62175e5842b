#pragma once
// TypeInfo: what content knows of one registered C++ type: a component type (made by name from
// a template) or a record type (a nested struct inside a field), with one field list that
// serves loading, copying and inspection, and, for components, the methods that click bindings
// and host messages call by name.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/content/field_value.h"
#include "engine/scene/component.h"

namespace engine {

class ComponentRegistry;

enum class FieldKind : uint8_t {
  Bool,
  Int,
  Float,
  Text,
  Enum,
  Vec2,
  Vec3,
  Color,
  Object,     // Ref<SceneObject> inside the template
  Component,  // Ref<T> of a component inside the template
  Asset,      // std::shared_ptr<Sprite>, ... by name in the pack
  Template,   // TemplateRef by name in the pack
  Click,      // ClickBinding
  List,       // std::vector of any of these
  Record,     // a registered struct
};

struct FieldType {
  FieldKind kind = FieldKind::Bool;
  AssetKind asset = AssetKind::Sprite;
  const std::type_info* cppType = nullptr;              // Enum, Record, Component target
  bool (*accepts)(const engine::Component&) = nullptr;  // Component: is it of the field's type
  std::shared_ptr<const FieldType> element;             // List

  // For messages: "int", "list of sprite", "record StickerInfo", ...
  std::string describe() const;
};

struct FieldInfo {
  std::string name;
  FieldType type;
  // The owner is the Component* for component types and the record itself for records.
  std::function<FieldValue(const void* owner)> read;
  std::function<void(void* owner, const FieldValue& value, RefResolver& refs)> write;
};

struct MethodArg {
  ArgKind kind = ArgKind::None;
  int intValue = 0;
  std::string text;

  static MethodArg none() { return {}; }
  static MethodArg of(int v) { return {ArgKind::Int, v, {}}; }
  static MethodArg of(std::string v) { return {ArgKind::Text, 0, std::move(v)}; }
};

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;  // what the method takes
  std::function<void(engine::Component&, const MethodArg&)> call;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
  std::optional<int> valueOf(std::string_view valueName) const;
  const std::string* nameOf(int value) const;
};

class TypeInfo {
 public:
  TypeInfo(std::string name, const std::type_info& cpp, bool component)
      : name_(std::move(name)), cpp_(&cpp), component_(component) {}

  const std::string& name() const { return name_; }
  const std::type_info& cppType() const { return *cpp_; }
  bool isComponent() const { return component_; }

  // Inherited fields first (in the order of inherits()), then the type's own.
  const std::vector<FieldInfo>& fields() const;
  int fieldIndex(std::string_view fieldName) const;  // -1 when absent
  const MethodInfo* method(std::string_view methodName) const;
  // This type, or one it inherits, is called `typeName`.
  bool isA(std::string_view typeName) const;

  std::unique_ptr<engine::Component> make() const { return make_ ? make_() : nullptr; }
  // A record: a default one to build and read values with.
  std::shared_ptr<void> makeRecord() const { return makeRecord_ ? makeRecord_() : nullptr; }
  // One instance kept to ask which field types a component of this type satisfies.
  const engine::Component* sample() const;
  // What content must hold beyond the field types (an animation its skeleton has): the fault
  // of a component with these values, or an empty text.
  bool hasValidator() const { return static_cast<bool>(validate_); }
  std::string validate(const engine::Component& component) const {
    return validate_ ? validate_(component) : std::string();
  }

 private:
  friend class ComponentRegistry;
  template <class T>
  friend class TypeBuilder;

  std::string name_;
  const std::type_info* cpp_;
  bool component_;
  std::vector<FieldInfo> own_;
  std::vector<MethodInfo> methods_;
  std::vector<const std::type_info*> bases_;
  std::function<std::unique_ptr<engine::Component>()> make_;
  std::function<std::shared_ptr<void>()> makeRecord_;
  std::function<std::string(const engine::Component&)> validate_;

  mutable std::vector<FieldInfo> all_;
  mutable std::vector<const MethodInfo*> allMethods_;
  mutable uint64_t builtAt_ = ~uint64_t{0};
  void build() const;
  mutable std::unique_ptr<engine::Component> sample_;
};

}  // namespace engine
