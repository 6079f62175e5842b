/*
 * Turns a JSON tree into a checked Template in two passes. readNode walks the tree first and lays
 * out the nodes with their names, transforms and component types; readFields then fills in the
 * component values, when paths can already reach every node, and runs the type's validator. Values
 * go through readValue, which calls itself for lists and records. The first fault stops the work:
 * fail builds the message from node_, component_ and field_, and its false travels up to parse,
 * which then returns no template.
 */
#include "engine/content/template_parser.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/content/component_registry.h"

namespace engine {
namespace {

using nlohmann::json;

// Good for one template: run appends to nodes and does not clear it, so a second run would mix two
// trees. nodes, children_ and componentJson_ share one index per object and must grow together.
class Parser {
 public:
  Parser(const std::string& name, TemplateContext& context, const TemplateLimits& limits,
         bool scene)
      : name_(name), context_(context), limits_(limits), scene_(scene) {}

  // References may point forward: a component on node 1 can name node 5, so no field is read until
  // the whole tree and its component types exist. The caller's JSON must stay alive through both
  // passes, since the second reads it through pointers kept by the first.
  bool run(const json& root) {
    if (!readNode(root, -1, 0)) return false;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (!readFields(static_cast<int>(i))) return false;
    return true;
  }

  std::vector<TemplateNode> nodes;
  std::string error;

 private:
  // --- faults -----------------------------------------------------------------------------
  bool fail(const std::string& text) {
    // The place is given as far as it is known: a bad count on a nested object reads "template T:
    // object a/b: Probe.count: ...", while a root that is no JSON object gives just "template T:
    // ...". The constant false lets callers write `return fail(...)`.
    std::string where = (scene_ ? "scene " : "template ") + name_;
    if (node_ >= 0) where += ": object " + pathOf(node_);
    if (!component_.empty()) where += ": " + component_;
    if (!field_.empty()) where += "." + field_;
    error = where + ": " + text;
    return false;
  }

  // The root's name is used only for the root itself; deeper nodes get the path below it, the form
  // that resolvePath reads. For b under a under the root, the loop builds "b", then "a/b", and
  // stops at node 0.
  std::string pathOf(int node) const {
    if (node == 0) return nodes.empty() ? name_ : nodes[0].name;
    std::string path;
    for (int n = node; n > 0; n = nodes[n].parent)
      path = nodes[n].name + (path.empty() ? "" : "/" + path);
    return path;
  }

  // --- plain values -----------------------------------------------------------------------
  bool number(const json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    out = static_cast<float>(d);
    // Tested after narrowing: 1e39 is finite as a double but becomes infinite as a float, and is
    // refused.
    return std::isfinite(out);
  }

  // Accepts a JSON number whose value is whole and within int. nlohmann::json keeps parsed
  // non-negative integers as unsigned, so 3000000000 is stopped in the first branch; 2.0 is a
  // float and gives 2, while 1.5 differs from its truncation and fails. The range is tested before
  // the cast, because converting an out-of-range double to int is undefined.
  bool integer(const json& j, int& out) {
    if (j.is_number_integer()) {
      if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
      }
      auto v = j.get<int64_t>();
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
      out = static_cast<int>(v);
      return true;
    }
    if (j.is_number_float()) {
      double d = j.get<double>();
      if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
          d > std::numeric_limits<int>::max())
        return false;
      out = static_cast<int>(d);
      return true;
    }
    return false;
  }

  bool text(const json& j, std::string& out) {
    if (!j.is_string()) return false;
    const auto& s = j.get_ref<const std::string&>();
    if (s.size() > limits_.maxTextBytes) return false;
    out = s;
    return true;
  }

  // [x, y] or, with `allowThree`, [x, y, z] (z defaults to `z`).
  bool vector(const json& j, float* out, size_t minCount, size_t maxCount) {
    // Elements the array leaves out keep what the caller put in `out`: [5, 6] gives z 0 for a
    // position but z 1 for a scale. A failure part-way leaves earlier elements overwritten, so
    // callers pass a local array and drop it on false.
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
    for (size_t i = 0; i < j.size(); ++i)
      if (!number(j[i], out[i])) return false;
    return true;
  }

  bool colour(const json& j, Color& out) {
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      if (!s.empty() && s[0] == '#') s.erase(0, 1);
      if (s.size() != 6 && s.size() != 8) return false;
      // Two hex digits make one channel, and alpha stays 1 when only six digits are given:
      // "#ff8000" becomes 255/255 = 1, 128/255 = about 0.5, 0 and alpha 1. The leading # is
      // optional.
      float channel[4] = {1, 1, 1, 1};
      for (size_t i = 0; i < s.size() / 2; ++i) {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
          char c = s[i * 2 + k];
          int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
          if (digit < 0) return false;
          value = value * 16 + digit;
        }
        channel[i] = static_cast<float>(value) / 255.f;
      }
      out = {channel[0], channel[1], channel[2], channel[3]};
      return true;
    }
    float v[4] = {1, 1, 1, 1};
    if (!vector(j, v, 3, 4)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
  }

  // --- objects ----------------------------------------------------------------------------
  bool readNode(const json& j, int parent, int depth) {
    node_ = -1;
    if (!j.is_object()) return fail("an object must be a JSON object");
    // The root has depth 0, so a maxDepth of 64 admits 65 levels. Both limits are tested before
    // anything is added, which also bounds the recursion.
    if (depth > limits_.maxDepth)
      return fail("objects nest deeper than " + std::to_string(limits_.maxDepth));
    if (nodes.size() >= limits_.maxNodes)
      return fail("more than " + std::to_string(limits_.maxNodes) + " objects");
    int index = static_cast<int>(nodes.size());
    nodes.emplace_back();
    children_.emplace_back();
    componentJson_.push_back(nullptr);
    // `n` is valid only until a child is added, because that emplace_back may move the vector's
    // storage. Later steps index `nodes` afresh for this reason.
    TemplateNode& n = nodes.back();
    n.parent = parent;
    if (parent < 0) {
      n.name = name_;
    } else {
      children_[parent].push_back(index);
    }
    if (auto it = j.find("name"); it != j.end()) {
      // Names are texts; a whole number stands for its digits ("1" .. "15" name many objects).
      int number = 0;
      if (it->is_number_integer() && integer(*it, number)) {
        n.name = std::to_string(number);
      } else if (!text(*it, n.name)) {
        return fail("\"name\" must be a text");
      }
    } else if (parent >= 0) {
      node_ = parent;
      return fail("a child without a \"name\"");
    }
    node_ = index;
    for (const auto& [key, value] : j.items()) {
      TemplateNode& node = nodes[index];
      if (key == "name" || key == "children") continue;
      if (key == "active") {
        if (!value.is_boolean()) return fail("\"active\" must be true or false");
        node.active = value.get<bool>();
      } else if (key == "position") {
        float p[3] = {0, 0, 0};
        if (!vector(value, p, 2, 3)) return fail("\"position\" must be [x, y] or [x, y, z]");
        node.position = {p[0], p[1], p[2]};
      } else if (key == "rotation") {
        float r[3] = {0, 0, 0};
        if (value.is_number()) {
          if (!number(value, r[2])) return fail("\"rotation\" must be finite");
        } else if (!vector(value, r, 3, 3)) {
          return fail("\"rotation\" must be degrees about z or [x, y, z]");
        }
        // Sign and whole turns are dropped for the test only: -180 and 540 both give 180 and pass,
        // 90 fails. The angle is stored as written.
        float y = std::fmod(std::fabs(r[1]), 360.f);
        if (r[0] != 0.f || (y != 0.f && y != 180.f))
          return fail("\"rotation\": x must be 0 and y 0 or 180 (a mirror)");
        node.rotation = {r[0], r[1], r[2]};
      } else if (key == "scale") {
        float s[3] = {1, 1, 1};
        if (value.is_number()) {
          if (!number(value, s[0])) return fail("\"scale\" must be finite");
          s[1] = s[2] = s[0];
        } else if (!vector(value, s, 2, 3)) {
          return fail("\"scale\" must be a number, [x, y] or [x, y, z]");
        }
        node.scale = {s[0], s[1], s[2]};
      } else if (key == "layer") {
        if (!integer(value, node.layer) || node.layer < 0 || node.layer > 31)
          return fail("\"layer\" must be a whole number from 0 to 31");
      } else if (key == "components") {
        if (!readComponentTypes(value, index)) return false;
      } else {
        return fail("unknown key \"" + key + "\"");
      }
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) return fail("\"children\" must be a list");
      for (const auto& child : *it) {
        if (!readNode(child, index, depth + 1)) return false;
        node_ = index;
      }
    }
    return true;
  }

  // Records only the types, one TemplateComponent per list entry and in the same order. readFields
  // relies on this when it pairs entry k with component k.
  bool readComponentTypes(const json& list, int index) {
    if (!list.is_array()) return fail("\"components\" must be a list");
    auto& registry = ComponentRegistry::instance();
    componentJson_[index] = &list;
    for (const auto& entry : list) {
      if (!entry.is_object() || entry.size() != 1)
        return fail("each component is {\"Type\": {fields}}");
      const std::string& typeName = entry.begin().key();
      const TypeInfo* type = registry.find(typeName);
      if (!type || !type->isComponent()) return fail("unknown component type " + typeName);
      TemplateComponent tc;
      tc.type = type;
      nodes[index].components.push_back(std::move(tc));
    }
    return true;
  }

  // --- fields -----------------------------------------------------------------------------
  bool readFields(int index) {
    node_ = index;
    const json* list = componentJson_[index];
    if (!list) return true;
    for (size_t k = 0; k < list->size(); ++k) {
      const json& entry = (*list)[k];
      TemplateComponent& tc = nodes[index].components[k];
      component_ = tc.type->name();
      const json& fields = entry.begin().value();
      if (!fields.is_object()) return fail("fields must be a JSON object");
      for (const auto& [key, value] : fields.items()) {
        field_ = key;
        // Handled before the field lookup, so "enabled" is the component's own switch, and a
        // registered field of that name cannot be set from the JSON.
        if (key == "enabled") {
          if (!value.is_boolean()) return fail("must be true or false");
          tc.enabled = value.get<bool>();
          continue;
        }
        int f = tc.type->fieldIndex(key);
        if (f < 0) return fail("unknown field");
        FieldValue v;
        if (!readValue(tc.type->fields()[f].type, value, v, 0)) return false;
        nodes[index].components[k].fields.emplace_back(static_cast<uint16_t>(f), std::move(v));
      }
      // From here on a fault concerns the component as a whole, so the validator's message must
      // not carry the name of the last field read.
      field_.clear();
      // Written in registration order, whatever order the JSON gave.
      auto& written = nodes[index].components[k].fields;
      std::stable_sort(written.begin(), written.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      if (tc.type->hasValidator() && !validate(tc)) return false;
    }
    component_.clear();
    return true;
  }

  // The type's own check, on a component that holds the values (references none).
  bool validate(const TemplateComponent& tc) {
    struct NoRefs : RefResolver {
      SceneObject* object(const ObjectRefValue&) override { return nullptr; }
      Component* component(const ObjectRefValue&) override { return nullptr; }
    } none;
    // The values are written onto a fresh instance, so the validator also sees the defaults of
    // fields the JSON left out. A type that makes no instance passes unchecked. References are
    // none here even when the template sets them, so a validator that demanded one would refuse
    // every template.
    auto probe = tc.type->make();
    if (!probe) return true;
    const auto& fields = tc.type->fields();
    for (const auto& [index, value] : tc.fields) fields[index].write(probe.get(), value, none);
    std::string fault = tc.type->validate(*probe);
    return fault.empty() || fail(fault);
  }

  // Follows child names down from the root: "a/b" finds a, cuts off "a/", then finds b. Among
  // siblings with the same name the first in the JSON wins, and the next is not tried if the rest
  // of the path fails below it. "" and "." mean the root; -1 means no match.
  int resolvePath(std::string_view path) const {
    int at = 0;
    if (path == "" || path == ".") return at;
    while (!path.empty()) {
      size_t slash = path.find('/');
      std::string_view part = path.substr(0, slash);
      int next = -1;
      for (int child : children_[at])
        if (nodes[child].name == part) {
          next = child;
          break;
        }
      if (next < 0) return -1;
      at = next;
      if (slash == std::string_view::npos) break;
      path.remove_prefix(slash + 1);
    }
    return at;
  }

  // Paths start at the template's root, not at the object that holds the reference. For null,
  // `out` stays as the caller made it.
  bool readObjectRef(const FieldType& type, const json& j, ObjectRefValue& out) {
    if (j.is_null()) return true;
    std::string path;
    int component = -1;
    if (j.is_string()) {
      path = j.get<std::string>();
    } else if (j.is_object() && type.kind == FieldKind::Component && j.contains("path")) {
      if (!text(j["path"], path)) return fail("\"path\" must be a text");
      for (const auto& [key, value] : j.items())
        if (key != "path" && key != "index") return fail("unknown key \"" + key + "\"");
      // The index counts all components of the object, not just those of the wanted type. Without
      // it `component` stays -1, and one fitting component anywhere on the object is enough.
      if (j.contains("index") && (!integer(j["index"], component) || component < 0))
        return fail("\"index\" must be a whole number >= 0");
    } else {
      return fail(type.kind == FieldKind::Object
                      ? "an object reference is a path from the template's root, or null"
                      : "a component reference is a path, {\"path\", \"index\"}, or null");
    }
    int node = resolvePath(path);
    if (node < 0) return fail("no object at \"" + path + "\" in the template");
    out.node = node;
    out.component = component;
    if (type.kind != FieldKind::Component) return true;
    const auto& comps = nodes[node].components;
    auto accepted = [&](const TemplateComponent& tc) {
      const Component* sample = tc.type->sample();
      return sample && type.accepts && type.accepts(*sample);
    };
    if (component >= 0) {
      if (component >= static_cast<int>(comps.size()) || !accepted(comps[component]))
        return fail("component " + std::to_string(component) + " of \"" + path + "\" is not a " +
                    targetName(type));
      return true;
    }
    for (const auto& tc : comps)
      if (accepted(tc)) return true;
    return fail("the object at \"" + path + "\" has no " + targetName(type));
  }

  static std::string targetName(const FieldType& type) {
    const TypeInfo* t = type.cppType ? ComponentRegistry::instance().find(*type.cppType) : nullptr;
    return t ? t->name() : "component of the field's type";
  }

  bool readClick(const json& j, ClickValue& out) {
    if (!j.is_object())
      return fail("a click binding is {\"target\", \"method\", \"component\", \"arg\"}");
    for (const auto& [key, value] : j.items())
      if (key != "target" && key != "component" && key != "method" && key != "arg")
        return fail("unknown key \"" + key + "\" in a click binding");
    std::string path;
    if (j.contains("target") && !text(j["target"], path)) return fail("\"target\" must be a path");
    if (!j.contains("method") || !text(j["method"], out.method) || out.method.empty())
      return fail("a click binding needs a \"method\"");
    if (j.contains("component") && !text(j["component"], out.component))
      return fail("\"component\" must be a type name");
    if (auto it = j.find("arg"); it != j.end()) {
      if (it->is_string()) {
        out.arg = ArgKind::Text;
        if (!text(*it, out.textArg)) return fail("\"arg\" is too long");
      } else if (integer(*it, out.intArg)) {
        out.arg = ArgKind::Int;
      } else {
        return fail("\"arg\" must be a whole number or a text");
      }
    }
    // With no "target" the path is still empty and resolves to the root.
    int node = resolvePath(path);
    if (node < 0) return fail("no object at \"" + path + "\" for the click binding");
    out.target.node = node;
    // A given "component" filters by isA first; without it any component of the object may supply
    // the method. The binding keeps the node and the names, not the component found here.
    for (const auto& tc : nodes[node].components) {
      if (!out.component.empty() && !tc.type->isA(out.component)) continue;
      if (tc.type->method(out.method)) return true;
    }
    return fail("the object at \"" + path + "\" has no " +
                (out.component.empty() ? std::string("component") : out.component) +
                " with a method " + out.method);
  }

  // The field's declared kind decides how the JSON is read. `out` is assigned only after the value
  // has passed its checks. depth counts nested lists and records, starting from 0 at the field
  // itself.
  bool readValue(const FieldType& type, const json& j, FieldValue& out, int depth) {
    if (depth > limits_.maxDepth) return fail("values nest too deep");
    switch (type.kind) {
      case FieldKind::Bool:
        if (!j.is_boolean()) return fail("must be true or false");
        out = FieldValue(j.get<bool>());
        return true;
      case FieldKind::Int: {
        int v = 0;
        if (!integer(j, v)) return fail("must be a whole number within int range");
        out = FieldValue(v);
        return true;
      }
      case FieldKind::Float: {
        float v = 0;
        if (!number(j, v)) return fail("must be a finite number");
        out = FieldValue(v);
        return true;
      }
      case FieldKind::Text: {
        std::string v;
        if (!text(j, v))
          return fail("must be a text of at most " + std::to_string(limits_.maxTextBytes) +
                      " bytes");
        out = FieldValue(std::move(v));
        return true;
      }
      case FieldKind::Enum: {
        int v = 0;
        if (j.is_string()) {
          // A name is looked up in the registered enum, and an enum that is not registered fails
          // like an unknown name. An integer is taken as the value itself, without a lookup.
          const EnumInfo* e =
              type.cppType ? ComponentRegistry::instance().findEnum(*type.cppType) : nullptr;
          auto found = e ? e->valueOf(j.get<std::string>()) : std::nullopt;
          if (!found)
            return fail("\"" + j.get<std::string>() + "\" is not a value of " + type.describe());
          v = *found;
        } else if (!integer(j, v)) {
          return fail("must be a value name or a number");
        }
        out = FieldValue(v);
        return true;
      }
      case FieldKind::Vec2: {
        float v[2] = {0, 0};
        if (!vector(j, v, 2, 2)) return fail("must be [x, y]");
        out = FieldValue(Vec2{v[0], v[1]});
        return true;
      }
      case FieldKind::Vec3: {
        float v[3] = {0, 0, 0};
        if (!vector(j, v, 2, 3)) return fail("must be [x, y] or [x, y, z]");
        out = FieldValue(Vec3{v[0], v[1], v[2]});
        return true;
      }
      case FieldKind::Color: {
        Color c;
        if (!colour(j, c)) return fail("must be [r, g, b], [r, g, b, a] or \"#rrggbb[aa]\"");
        out = FieldValue(c);
        return true;
      }
      case FieldKind::Object:
      case FieldKind::Component: {
        ObjectRefValue ref;
        if (!readObjectRef(type, j, ref)) return false;
        out = FieldValue(ref);
        return true;
      }
      case FieldKind::Asset: {
        AssetValue a;
        a.kind = type.asset;
        // null is a valid value: the kind is kept and the asset stays empty. When a name does not
        // resolve, the context's own reason is preferred to the general message.
        if (!j.is_null()) {
          std::string name, why;
          if (!text(j, name)) return fail(std::string("must name a ") + assetKindName(type.asset));
          a.asset = context_.asset(type.asset, name, why);
          if (!a.asset)
            return fail(why.empty()
                            ? std::string("no ") + assetKindName(type.asset) + " named " + name
                            : why);
        }
        out = FieldValue(std::move(a));
        return true;
      }
      case FieldKind::Template: {
        TemplateValue t;
        if (!j.is_null()) {
          std::string name, why;
          if (!text(j, name)) return fail("must name a template");
          t.templ = context_.templ(name, why);
          if (!t.templ) return fail(why.empty() ? "no template named " + name : why);
        }
        out = FieldValue(std::move(t));
        return true;
      }
      case FieldKind::Click: {
        ClickValue c;
        if (!readClick(j, c)) return false;
        out = FieldValue(std::move(c));
        return true;
      }
      case FieldKind::List: {
        if (!j.is_array()) return fail("must be a list");
        // Tested before reserve, so an oversized list is refused before memory is set aside for
        // it.
        if (j.size() > limits_.maxListItems)
          return fail("more than " + std::to_string(limits_.maxListItems) + " items");
        ListValue list;
        list.items.reserve(j.size());
        for (const auto& item : j) {
          FieldValue v;
          if (!readValue(*type.element, item, v, depth + 1)) return false;
          list.items.push_back(std::move(v));
        }
        out = FieldValue(std::move(list));
        return true;
      }
      case FieldKind::Record: {
        const TypeInfo* record = type.cppType ? detail::findRecord(*type.cppType) : nullptr;
        if (!record) return fail("its record type is not registered");
        if (!j.is_object()) return fail("a " + record->name() + " must be a JSON object");
        RecordValue r;
        // One slot per declared field, at the field's own index; slots the JSON skips keep a
        // default FieldValue. Component fields are stored differently, as pairs of index and value
        // for the set fields only.
        r.fields.resize(record->fields().size());
        for (const auto& [key, value] : j.items()) {
          int f = record->fieldIndex(key);
          if (f < 0) return fail("unknown field " + key + " of " + record->name());
          if (!readValue(record->fields()[f].type, value, r.fields[f], depth + 1)) return false;
        }
        out = FieldValue(std::move(r));
        return true;
      }
    }
    return fail("a field of an unknown kind");
  }

  const std::string& name_;
  TemplateContext& context_;
  const TemplateLimits& limits_;
  bool scene_;
  // Direct children of each node in JSON order, used for path lookup; the finished Template keeps
  // only parent indexes.
  std::vector<std::vector<int>> children_;
  // Points at each node's component list inside the caller's JSON, or null when it has none. Not
  // owned.
  std::vector<const json*> componentJson_;
  int node_ = -1;
  std::string component_;
  std::string field_;
};

}  // namespace

// `error` is written only on failure, so success shows in the returned pointer. The nodes are
// moved out of the parser, which ends with this call. `scene` changes the wording of faults and
// the Template's flag, not the checks.
std::shared_ptr<Template> TemplateParser::parse(const std::string& name, const json& j,
                                                TemplateContext& context, std::string& error,
                                                bool scene, const TemplateLimits& limits) {
  Parser parser(name, context, limits, scene);
  if (!parser.run(j)) {
    error = parser.error;
    return nullptr;
  }
  return std::make_shared<Template>(name, std::move(parser.nodes), scene);
}

}  // namespace engine
