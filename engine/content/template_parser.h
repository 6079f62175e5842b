#pragma once
// TemplateParser: a template from its JSON, checked whole before anything uses it: every
// component type and field must be registered, every value must have its field's type and be
// finite, every object reference must name an object of the template (by path from its root)
// that carries what the field needs, every asset and template reference must resolve. The JSON
// comes from downloaded packs, so sizes and nesting are bounded; a fault is an error naming the
// template, the object path, the component and the field.
//
// A node: {"name": "Oil", "active": true, "position": [0, 10], "rotation": 30,
//          "scale": [100, 100], "layer": 0,
//          "components": [{"SpriteRenderer": {"sprite": "oil_1", "enabled": false}}],
//          "children": [...]}
// The format is described with examples in content/README.md.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/template.h"

namespace engine {

// What a template may name outside itself: the assets and templates of its pack.
class TemplateContext {
 public:
  virtual ~TemplateContext() = default;
  // None, with `error` set, when there is no such asset (or it failed to load).
  virtual std::shared_ptr<void> asset(AssetKind kind, const std::string& name,
                                      std::string& error) = 0;
  virtual TemplateRef templ(const std::string& name, std::string& error) = 0;
};

struct TemplateLimits {
  size_t maxNodes = 50000;  // objects in one template
  int maxDepth = 64;        // nesting of objects, and of values inside a field
  size_t maxTextBytes = 64 * 1024;
  size_t maxListItems = 50000;
};

class TemplateParser {
 public:
  // None, with `error` set, on any fault.
  static std::shared_ptr<Template> parse(const std::string& name, const nlohmann::json& json,
                                         TemplateContext& context, std::string& error,
                                         bool scene = false, const TemplateLimits& limits = {});
};

}  // namespace engine
