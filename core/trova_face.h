#pragma once
// The default face sprites of the maker's characters ("Faces/face-1_0" to "face-1_4"). Nothing
// in the app uses them; the class stands as the maker's client has it.

#include <memory>
#include <string>
#include <vector>

#include "core/service_init.h"
#include "engine/render/sprite.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace Trova {

class TrovaFace : public engine::Component, public ServiceInit {
 public:
  static constexpr int FACE_COUNT = 5;
  static constexpr int DEFAULT_FACE_KIND = -1;

  std::string typeName() const override { return "TrovaFace"; }

  // The living instance; else one in the open scene; else a new object "TrovaFace" kept
  // across scene loads, with its faces loaded.
  static TrovaFace& instance();
  void init() override { Init(); }
  void Init();
  void LoadDefaultFaceSprite();
  // Nothing for an index outside the list or while another face kind is chosen.
  std::shared_ptr<engine::Sprite> GetFaceSprite(int idx) const;

  static engine::Ref<TrovaFace> _instance;
  std::vector<std::shared_ptr<engine::Sprite>> _defaultFaceSpriteList;
  int _faceKind = DEFAULT_FACE_KIND;
};

}  // namespace Trova
