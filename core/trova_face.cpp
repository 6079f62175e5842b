/*
 * Loads the five default face sprites when the service is set up and hands them out by index. The
 * list position is the number at the end of the sprite's path, so the loading order matters.
 */
#include "core/trova_face.h"

#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/scene/world.h"

namespace Trova {

engine::Ref<TrovaFace> TrovaFace::_instance;

namespace {

const bool kResetsRegistered = [] {
  engine::AppContext::onReset([] { TrovaFace::_instance.reset(); });
  return true;
}();

}  // namespace

RUMO_COMPONENT(Trova::TrovaFace) {}

TrovaFace& TrovaFace::instance() {
  return ServiceInit::instance<TrovaFace>(_instance, "TrovaFace");
}

void TrovaFace::Init() {
  _faceKind = DEFAULT_FACE_KIND;
  LoadDefaultFaceSprite();
}

void TrovaFace::LoadDefaultFaceSprite() {
  auto& content = world().service<engine::Content>();
  // Cleared first, so that loading again replaces the list; appended entries would lie beyond the
  // valid indices.
  _defaultFaceSpriteList.clear();
  for (int i = 0; i < FACE_COUNT; ++i)
    _defaultFaceSpriteList.push_back(content.load<engine::Sprite>(
        "Faces/face" + std::to_string(DEFAULT_FACE_KIND) + "_" + std::to_string(i)));
}

std::shared_ptr<engine::Sprite> TrovaFace::GetFaceSprite(int idx) const {
  // The list holds the default kind only, so another kind must not be answered from it.
  if (_faceKind != DEFAULT_FACE_KIND) return nullptr;
  if (idx < 0 || static_cast<size_t>(idx) >= _defaultFaceSpriteList.size()) return nullptr;
  return _defaultFaceSpriteList[static_cast<size_t>(idx)];
}

}  // namespace Trova
