#pragma once
// Pack: the contents of one content pack, or of the app's resources: object templates,
// sprites, textures, clips, skeletons, animation controllers and materials, each by name
// (resources: by path, "default/blind", "Sound/btn_1"), all described by one manifest,
// pack.json:
//
//   {"format": 1,
//    "textures":    {"name": {"file": "t/name.png", "readable": false}},
//    "sprites":     {"name": {"file": "s/name.png", "pivot": [0.5, 0.5], "pixelsPerUnit": 100},
//                    "cell": {"texture": "name", "rect": [x, y, w, h]}},
//    "clips":       {"name": {"file": "c/name.wav"}},
//    "skeletons":   {"name": {"file": "k/name.json"}},
//    "controllers": {"name": {"file": "a/name.json"}},
//    "materials":   {"name": {"shader": "Sprite/Default", "stencil": "mask", "stencilRef": 1}},
//    "templates":   {"name": {template node}},
//    "scenes":      {"name": {"children": [root nodes]}},           (resources)
//    "settings":    {"firstScene": "...", "gravity": [0, -981], ...}} (resources)
//
// A downloaded pack is loaded whole and checked whole: any fault fails the load with a reason.
// The resources folder is trusted build output; its entries load on first use. Names are
// case-sensitive. Assets are shared (std::shared_ptr): unload() lets the pack go while objects
// still using an asset keep it.

#include <array>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/pack_source.h"
#include "engine/content/template.h"
#include "engine/content/template_parser.h"

namespace engine {

constexpr int kPackFormat = 1;

struct PackLoadResult;

class Pack {
 public:
  // A downloaded pack (zip bytes), checked and loaded whole; none with a reason on any fault.
  static PackLoadResult fromArchive(std::string bytes, std::string name,
                                    const PackLimits& limits = {});
  // A folder with pack.json: the manifest is read now, entries on first use.
  static PackLoadResult fromFolder(const std::string& folder, std::string name,
                                   const PackLimits& limits = {});
  // A pack with nothing in it.
  static PackLoadResult empty(std::string name);
  ~Pack();

  const std::string& name() const { return name_; }

  // --- lookups: none (and a log line) when absent ------------------------------------------
  TemplateRef findTemplate(std::string_view name);
  TemplateRef findScene(std::string_view name);
  std::shared_ptr<void> asset(AssetKind kind, std::string_view name);
  template <class T>
  std::shared_ptr<T> get(std::string_view name) {
    return std::static_pointer_cast<T>(asset(AssetTraits<T>::kind, name));
  }
  std::shared_ptr<Sprite> sprite(std::string_view n) { return get<Sprite>(n); }
  std::shared_ptr<Texture> texture(std::string_view n) { return get<Texture>(n); }
  std::shared_ptr<AudioClip> clip(std::string_view n) { return get<AudioClip>(n); }
  std::shared_ptr<SkeletonData> skeleton(std::string_view n) { return get<SkeletonData>(n); }
  std::shared_ptr<AnimatorController> controller(std::string_view n) {
    return get<AnimatorController>(n);
  }
  std::shared_ptr<Material> material(std::string_view n) { return get<Material>(n); }

  // Whether the manifest names it (no loading, no log line).
  bool has(AssetKind kind, std::string_view name) const;
  bool hasTemplate(std::string_view name) const;
  bool hasScene(std::string_view name) const;
  std::vector<std::string> templateNames() const;
  std::vector<std::string> sceneNames() const;
  std::vector<std::string> names(AssetKind kind) const;

  // The manifest's "settings" (resources), as written.
  const nlohmann::json& settings() const { return settings_; }

  // Builds every entry now (a folder's entries otherwise wait for their first use); the first
  // fault, or an empty text when all are sound. The packer checks its output with it.
  std::string loadAll();

  // Lets go of every template and asset; what live objects hold stays with them.
  void unload();
  bool unloaded() const { return unloaded_; }

  class Loader;  // pack.cpp

 private:
  Pack() = default;

  struct Entry {
    const nlohmann::json* desc = nullptr;  // in manifest_
    std::shared_ptr<void> value;           // an asset, or a const Template
    bool loading = false;                  // guards against reference cycles
    bool failed = false;
    std::string error;
  };
  using Entries = std::map<std::string, Entry, std::less<>>;
  // Asset kinds first, then templates, then scenes.
  static constexpr int kTemplateSlot = kAssetKindCount;
  static constexpr int kSceneSlot = kAssetKindCount + 1;
  static constexpr int kSlots = kAssetKindCount + 2;

  std::shared_ptr<void> lookup(int slot, std::string_view name, bool logAbsent);

  std::string name_;
  nlohmann::json manifest_;
  nlohmann::json settings_;
  std::array<Entries, kSlots> entries_;
  std::unique_ptr<PackSource> source_;
  PackLimits limits_;
  bool unloaded_ = false;
};

struct PackLoadResult {
  std::shared_ptr<Pack> pack;  // none on failure
  std::string error;           // why, naming the pack
  explicit operator bool() const { return pack != nullptr; }
};

}  // namespace engine
