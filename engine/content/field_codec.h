/*
 * Converts typed members to FieldValues and back, choosing a branch from the member's type at
 * compile time. type() describes the field, read() copies a member out, and write() puts a value
 * in, asking the RefResolver which live object or component a reference stands for. Lists recurse
 * through the codec of their element, and records through the fields of their registered TypeInfo.
 * The three functions must agree on every type, so a new member type needs a branch in each, ahead
 * of the record fallback.
 */
#pragma once
// FieldCodec<M>: how a C++ member of type M maps to a FieldValue and back. The member type
// decides the field kind, so a registration names only the field and its member:
//   bool, int, float, std::string, enums, Vec2, Vec3, Color
//   Ref<SceneObject>, Ref<SomeComponent>      references inside the template, remapped on copy
//   std::shared_ptr<Sprite> (any asset type)  assets by name
//   TemplateRef                               templates by name
//   ui::ClickBinding                          a button's bound method
//   std::vector<any of these>, registered records (structs) of these

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/content/type_info.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/click_binding.h"

namespace engine {

using TemplateRef = std::shared_ptr<const Template>;

namespace detail {
// These traits let the codec recognize a template such as Ref<T> whatever its T, and reach that T.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
// The allocator is a parameter too, so vectors with a custom one also match.
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
// Dropping const makes TemplateRef, a pointer to const Template, compare equal to Template in the
// codec's branches.
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
  using Element = std::remove_const_t<T>;
};

// Looked up at run time, so that registration order across files does not matter.
const TypeInfo* findRecord(const std::type_info& type);
const EnumInfo* findEnum(const std::type_info& type);
}  // namespace detail

// Branches are tried in order and the record branch takes whatever class is left over. Other
// number types are not converted: a double or unsigned member fails the static_assert in type().
template <class M>
struct FieldCodec {
  static FieldType type() {
    FieldType t;
    if constexpr (std::is_same_v<M, bool>) {
      t.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<M, int>) {
      t.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<M, float>) {
      t.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<M, std::string>) {
      t.kind = FieldKind::Text;
    } else if constexpr (std::is_enum_v<M>) {
      t.kind = FieldKind::Enum;
      // The value itself travels as an int; the type id is what leads to the registered names.
      t.cppType = &typeid(M);
    } else if constexpr (std::is_same_v<M, Vec2>) {
      t.kind = FieldKind::Vec2;
    } else if constexpr (std::is_same_v<M, Vec3>) {
      t.kind = FieldKind::Vec3;
    } else if constexpr (std::is_same_v<M, Color>) {
      t.kind = FieldKind::Color;
    } else if constexpr (detail::IsRef<M>::value) {
      using Target = typename detail::IsRef<M>::Target;
      if constexpr (std::is_same_v<Target, SceneObject>) {
        t.kind = FieldKind::Object;
      } else {
        static_assert(std::is_base_of_v<Component, Target>,
                      "a Ref field refers to a scene object or a component");
        t.kind = FieldKind::Component;
        // A component reference also carries a test for candidates. Being a dynamic_cast, it lets
        // derived types through: a Ref<Collider> accepts a BoxCollider.
        t.cppType = &typeid(Target);
        if constexpr (std::is_same_v<Target, Component>)
          t.accepts = [](const Component&) { return true; };  // any component will do
        else
          t.accepts = [](const Component& c) { return dynamic_cast<const Target*>(&c) != nullptr; };
      }
    } else if constexpr (detail::IsSharedPtr<M>::value) {
      using Element = typename detail::IsSharedPtr<M>::Element;
      // Templates are held by shared_ptr like assets but have their own kind, so they are sorted
      // out before AssetTraits is consulted.
      if constexpr (std::is_same_v<Element, Template>) {
        t.kind = FieldKind::Template;
      } else {
        static_assert(AssetTraits<Element>::known, "a shared_ptr field holds a known asset type");
        t.kind = FieldKind::Asset;
        t.asset = AssetTraits<Element>::kind;
      }
    } else if constexpr (std::is_same_v<M, ui::ClickBinding>) {
      t.kind = FieldKind::Click;
    } else if constexpr (detail::IsVector<M>::value) {
      t.kind = FieldKind::List;
      // Describes the element the same way, so a std::vector<Vec2> becomes a List whose element is
      // Vec2.
      t.element = std::make_shared<FieldType>(FieldCodec<typename M::value_type>::type());
    } else {
      // Default construction is needed because write() starts each list element from an empty one.
      // Whether the struct is really registered shows only at run time.
      static_assert(std::is_class_v<M> && std::is_default_constructible_v<M>,
                    "a record field is a default-constructible struct registered as a record");
      t.kind = FieldKind::Record;
      t.cppType = &typeid(M);
    }
    return t;
  }

  static FieldValue read(const M& m) {
    if constexpr (std::is_same_v<M, bool> || std::is_same_v<M, int> || std::is_same_v<M, float> ||
                  std::is_same_v<M, std::string> || std::is_same_v<M, Vec2> ||
                  std::is_same_v<M, Vec3> || std::is_same_v<M, Color>) {
      return FieldValue(m);
    } else if constexpr (std::is_enum_v<M>) {
      return FieldValue(static_cast<int>(m));
    } else if constexpr (detail::IsRef<M>::value) {
      using Target = typename detail::IsRef<M>::Target;
      // A null reference leaves this value at its defaults. For a component both the component and
      // its object are noted, so that the exact one can be found again.
      ObjectRefValue v;
      if constexpr (std::is_same_v<Target, SceneObject>) {
        v.object = m.get();
      } else if (Target* c = m.get()) {
        v.liveComponent = c;
        v.object = &c->object();
      }
      return FieldValue(v);
    } else if constexpr (detail::IsSharedPtr<M>::value) {
      using Element = typename detail::IsSharedPtr<M>::Element;
      if constexpr (std::is_same_v<Element, Template>) {
        return FieldValue(TemplateValue{m});
      } else {
        // The pointer loses its type here; the kind stored beside it is what lets write() cast it
        // back.
        return FieldValue(AssetValue{AssetTraits<Element>::kind, std::shared_ptr<void>(m)});
      }
    } else if constexpr (std::is_same_v<M, ui::ClickBinding>) {
      ClickValue v;
      v.target.object = m.target.get();
      v.component = m.componentType;
      v.method = m.method;
      // The argument is an int, a text or nothing, and nothing leaves arg as ClickValue sets it.
      if (const int* i = std::get_if<int>(&m.argument)) {
        v.arg = ArgKind::Int;
        v.intArg = *i;
      } else if (const std::string* text = std::get_if<std::string>(&m.argument)) {
        v.arg = ArgKind::Text;
        v.textArg = *text;
      }
      return FieldValue(std::move(v));
    } else if constexpr (detail::IsVector<M>::value) {
      using Element = typename M::value_type;
      ListValue list;
      list.items.reserve(m.size());
      // A std::vector<bool> holds packed bits with no bool objects to refer to, so its elements
      // are taken as copies.
      if constexpr (std::is_same_v<Element, bool>) {
        for (bool e : m) list.items.push_back(FieldValue(e));
      } else {
        for (const auto& e : m) list.items.push_back(FieldCodec<Element>::read(e));
      }
      return FieldValue(std::move(list));
    } else {
      RecordValue record;
      if (const TypeInfo* info = detail::findRecord(typeid(M))) {
        // Values are stored by position, without names, so write() depends on the same field
        // order. An unregistered struct gives an empty record.
        for (const auto& f : info->fields()) record.fields.push_back(f.read(&m));
      }
      return FieldValue(std::move(record));
    }
  }

  // An unset or mismatched value leaves the member as it is.
  static void write(M& m, const FieldValue& value, RefResolver& refs) {
    if constexpr (std::is_same_v<M, bool> || std::is_same_v<M, int> || std::is_same_v<M, float> ||
                  std::is_same_v<M, std::string> || std::is_same_v<M, Vec2> ||
                  std::is_same_v<M, Vec3> || std::is_same_v<M, Color>) {
      if (const M* v = value.get<M>()) m = *v;
    } else if constexpr (std::is_enum_v<M>) {
      if (const int* v = value.get<int>()) m = static_cast<M>(*v);
    } else if constexpr (detail::IsRef<M>::value) {
      using Target = typename detail::IsRef<M>::Target;
      // Without a reference value the member keeps what it had, but a reference that resolves to
      // nothing sets it to null.
      const ObjectRefValue* v = value.get<ObjectRefValue>();
      if (!v) return;
      if constexpr (std::is_same_v<Target, SceneObject>) {
        m = Ref<SceneObject>(refs.object(*v));
      } else {
        Component* exact = refs.component(*v);
        Target* target = exact ? dynamic_cast<Target*>(exact) : nullptr;
        // The search by type on the object runs only when the resolver gave no component at all. A
        // component of the wrong type makes the reference null and is not swapped for another one.
        if (!target && !exact)
          if (SceneObject* o = refs.object(*v)) target = o->getComponent<Target>();
        m = Ref<Target>(target);
      }
    } else if constexpr (detail::IsSharedPtr<M>::value) {
      using Element = typename detail::IsSharedPtr<M>::Element;
      if constexpr (std::is_same_v<Element, Template>) {
        if (const TemplateValue* v = value.get<TemplateValue>()) m = v->templ;
      } else {
        const AssetValue* v = value.get<AssetValue>();
        // The kind has to match first, because static_pointer_cast checks nothing.
        if (v && v->kind == AssetTraits<Element>::kind)
          m = std::static_pointer_cast<Element>(v->asset);
      }
    } else if constexpr (std::is_same_v<M, ui::ClickBinding>) {
      const ClickValue* v = value.get<ClickValue>();
      if (!v) return;
      m.target = Ref<SceneObject>(refs.object(v->target));
      // Only the target object is resolved here; the component and method stay as names.
      m.componentType = v->component;
      m.method = v->method;
      if (v->arg == ArgKind::Int) {
        m.argument = v->intArg;
      } else if (v->arg == ArgKind::Text) {
        m.argument = v->textArg;
      } else {
        // Clears an argument left in the member from before.
        m.argument = std::monostate{};
      }
    } else if constexpr (detail::IsVector<M>::value) {
      using Element = typename M::value_type;
      const ListValue* list = value.get<ListValue>();
      if (!list) return;
      // The list is built aside and replaces the old one whole, with no merging. Each element
      // starts from its default, so an unset item keeps its place: 5, unset, 7 written over {1, 2,
      // 3} gives {5, 0, 7}, and an empty list empties the vector.
      M out;
      out.reserve(list->items.size());
      for (const auto& item : list->items) {
        Element e{};
        FieldCodec<Element>::write(e, item, refs);
        out.push_back(std::move(e));
      }
      m = std::move(out);
    } else {
      const RecordValue* record = value.get<RecordValue>();
      const TypeInfo* info = detail::findRecord(typeid(M));
      if (!record || !info) return;
      const auto& fields = info->fields();
      // Pairs values with fields by index and stops at the shorter side: three values for four
      // fields leave the fourth member alone. Unset values are skipped, so the struct's own
      // defaults survive.
      for (size_t i = 0; i < fields.size() && i < record->fields.size(); ++i)
        if (!record->fields[i].unset()) fields[i].write(&m, record->fields[i], refs);
    }
  }
};

}  // namespace engine
