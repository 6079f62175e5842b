/*
 * Finds a step's shared assets in one of two sources, chosen once in the constructor: the loaded
 * pack, asked by bare name, or the content service, asked by a path that directPath builds from
 * folder, kind and name. The kind shapes only that path, and the pack lookups here do not use it.
 * The pack is held by shared pointer, so removing its dictionary entry later does not affect an
 * object already built.
 */
#include "games/repair/repair_common_assets.h"

#include "core/util.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"

RepairCommonAssets::RepairCommonAssets(std::string folder, std::string owner)
    : folder_(std::move(folder)), owner_(std::move(owner)) {
  Util& util = Util::getInstance();
  direct_ = util.isDirectPlay;
  if (direct_) return;
  auto it = util.bundleDict.find(kPackName);
  // An entry holding a null pack is treated like a missing one, and both reach the log line below.
  if (it != util.bundleDict.end()) pack_ = it->second;
  if (!pack_) engine::log(owner_ + ": the pack " + kPackName + " is not loaded");
}

std::string RepairCommonAssets::directPath(std::string_view folder, Kind kind,
                                           std::string_view name) {
  std::string path = std::string(kDirectRoot) + std::string(folder) + "/";
  switch (kind) {
    case Kind::Prefab:
      return path + "Prefabs/" + std::string(name);
    case Kind::FolderPrefab:
      return path + std::string(name);
    case Kind::Sprite: {
      constexpr std::string_view kPng = ".png";
      // "rumo_3_c_1.png" becomes "rumo_3_c_1". A name that is nothing but ".png" stays whole, so
      // the path never loses its last part.
      if (name.size() > kPng.size() && name.ends_with(kPng)) name.remove_suffix(kPng.size());
      return path + std::string(name);
    }
    case Kind::Clip:
      return path + "Sound/" + std::string(name);
  }
  return path + std::string(name);
}

engine::TemplateRef RepairCommonAssets::findTemplate(Kind kind, std::string_view name) const {
  if (direct_)
    return engine::World::current().service<engine::Content>().loadTemplate(
        directPath(folder_, kind, name));
  return pack_ ? pack_->findTemplate(name) : nullptr;
}

template <class T>
std::shared_ptr<T> RepairCommonAssets::findAsset(Kind kind, std::string_view name) const {
  if (direct_)
    return engine::World::current().service<engine::Content>().load<T>(
        directPath(folder_, kind, name));
  return pack_ ? pack_->get<T>(name) : nullptr;
}

std::shared_ptr<engine::Sprite> RepairCommonAssets::sprite(std::string_view name) const {
  return findAsset<engine::Sprite>(Kind::Sprite, name);
}

std::shared_ptr<engine::AudioClip> RepairCommonAssets::clip(std::string_view name) const {
  return findAsset<engine::AudioClip>(Kind::Clip, name);
}
