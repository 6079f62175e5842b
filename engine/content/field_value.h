#pragma once
// FieldValue: one component field as content holds it, apart from any C++ member. Templates
// keep their fields in this form (parsed and checked once, when the pack loads); a deep copy of
// a live object reads its members into it and writes them to the copy. Object references are
// kept as a place in the copied tree, so that writing them lands on the copy's own objects.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/ref.h"

namespace engine {

class Component;
class SceneObject;
class Template;

// What a method called by name takes.
enum class ArgKind : uint8_t { None, Int, Text };

// The kinds of shared asset a pack holds by name.
enum class AssetKind : uint8_t { Sprite, Texture, Clip, Skeleton, Controller, Material };
constexpr int kAssetKindCount = 6;
const char* assetKindName(AssetKind kind);  // "sprite", "texture", ...

// Which asset kind a C++ asset type is.
template <class T>
struct AssetTraits {
  static constexpr bool known = false;
};

class Sprite;              // engine/render
class Texture;             // engine/render
class Material;            // engine/render
class AudioClip;           // engine/audio
class SkeletonData;        // engine/skeleton
class AnimatorController;  // engine/animator

#define RUMO_CONTENT_ASSET_TRAITS(Type, Kind)          \
  template <>                                          \
  struct AssetTraits<Type> {                           \
    static constexpr bool known = true;                \
    static constexpr AssetKind kind = AssetKind::Kind; \
  };
RUMO_CONTENT_ASSET_TRAITS(Sprite, Sprite)
RUMO_CONTENT_ASSET_TRAITS(Texture, Texture)
RUMO_CONTENT_ASSET_TRAITS(Material, Material)
RUMO_CONTENT_ASSET_TRAITS(AudioClip, Clip)
RUMO_CONTENT_ASSET_TRAITS(SkeletonData, Skeleton)
RUMO_CONTENT_ASSET_TRAITS(AnimatorController, Controller)
#undef RUMO_CONTENT_ASSET_TRAITS

// An object (or one of its components) referred to by a field.
struct ObjectRefValue {
  // In a template: the target's index in the template's node list (pre-order), -1 for none,
  // and the index of the component on it (-1: the object itself, or its first component of
  // the field's type).
  int node = -1;
  int component = -1;
  // Read from a live object: the target itself. Valid only during the copy that read it.
  SceneObject* object = nullptr;
  Component* liveComponent = nullptr;

  bool empty() const { return node < 0 && !object && !liveComponent; }
};

struct AssetValue {
  AssetKind kind = AssetKind::Sprite;
  std::shared_ptr<void> asset;  // of the C++ type of `kind`
};

struct TemplateValue {
  std::shared_ptr<const Template> templ;
};

struct ClickValue {
  ObjectRefValue target;
  std::string component;
  std::string method;
  ArgKind arg = ArgKind::None;
  int intArg = 0;
  std::string textArg;
};

struct FieldValue;
struct ListValue {
  std::vector<FieldValue> items;
};
// A nested record: one value per field of the record type, in its field order; an unset value
// keeps the record's declared default.
struct RecordValue {
  std::vector<FieldValue> fields;
};

struct FieldValue {
  using Variant =
      std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Color, ObjectRefValue,
                   AssetValue, TemplateValue, ClickValue, ListValue, RecordValue>;
  Variant value;

  FieldValue() = default;
  template <class T>
  FieldValue(T v) : value(std::move(v)) {}

  bool unset() const { return std::holds_alternative<std::monostate>(value); }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
};

// Where the object references of a copy land.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  virtual SceneObject* object(const ObjectRefValue& ref) = 0;
  // The exact component named by the reference, or none (then the first of the field's type on
  // object(ref) is taken).
  virtual Component* component(const ObjectRefValue& ref) = 0;
};

}  // namespace engine
