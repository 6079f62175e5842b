#pragma once
// Where the repair steps find their shared content: the pack "repair_common" by bare asset
// name, or, in direct play, the app's own resources under "Game/Repair/Common/<folder>/"
// (object templates in its "Prefabs", sprites in the folder itself, clips in its "Sound").
// A missing pack or asset gives none and a log line; the step then goes on without it.

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/content/pack.h"
#include "engine/content/template.h"
#include "engine/render/sprite.h"

class RepairCommonAssets {
 public:
  static constexpr const char* kPackName = "repair_common";
  static constexpr const char* kDirectRoot = "Game/Repair/Common/";

  enum class Kind { Prefab, FolderPrefab, Sprite, Clip };

  // `folder` is the step's folder in direct play ("Scan_1", "Wrench", ...); `owner` names the
  // step in log lines.
  RepairCommonAssets(std::string folder, std::string owner);

  // An object template from the folder's "Prefabs".
  engine::TemplateRef prefab(std::string_view name) const {
    return findTemplate(Kind::Prefab, name);
  }
  // An object template that direct play keeps in the folder itself (the sketch background).
  engine::TemplateRef folderPrefab(std::string_view name) const {
    return findTemplate(Kind::FolderPrefab, name);
  }
  std::shared_ptr<engine::Sprite> sprite(std::string_view name) const;
  std::shared_ptr<engine::AudioClip> clip(std::string_view name) const;

  bool isDirectPlay() const { return direct_; }

  // The resource path of an asset in direct play; a sprite's ".png" ending is dropped there.
  static std::string directPath(std::string_view folder, Kind kind, std::string_view name);

 private:
  engine::TemplateRef findTemplate(Kind kind, std::string_view name) const;
  template <class T>
  std::shared_ptr<T> findAsset(Kind kind, std::string_view name) const;

  std::string folder_;
  std::string owner_;
  bool direct_ = false;
  std::shared_ptr<engine::Pack> pack_;  // outside direct play; none when not loaded
};
