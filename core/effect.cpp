/*
 * Shows a list of sprites one after another on a renderer it adds to its own object. Time counts
 * only while it plays and the app isn't paused, and running past the last frame destroys the
 * object.
 */
#include "core/effect.h"

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"

RUMO_COMPONENT(Effect) {
  type.field("sprite", &Effect::sprite);
}

// An index outside the list gives null, so a list that is too short never causes a read past its
// end.
std::shared_ptr<engine::Sprite> Effect::frame(int idx) const {
  if (idx < 0 || idx >= static_cast<int>(sprite.size())) return nullptr;
  return sprite[static_cast<size_t>(idx)];
}

void Effect::onCreate() {
  _time = 0.f;
  _idx = 0;
  _isPlay = false;
  auto* renderer = object().addComponent<engine::SpriteRenderer>();
  renderer->sprite = frame(0);
  renderer->sortingOrder = kSortingOrder;
  _spriteRenderer = renderer;
  object().setLocalScale(engine::Vec3{kScale, kScale, object().localScale().z});
}

void Effect::setPosition(engine::Vec2 position) {
  object().setLocalPosition(position);
}

void Effect::onUpdate() {
  if (Util::getInstance().isPause || !_isPlay) return;
  _time += world().time().deltaTime();
  if (!engine::reached(_time, kFrameSeconds)) return;
  // Starts again from zero and drops any excess, so one update advances at most one frame.
  _time = 0.f;
  ++_idx;
  if (_idx >= kFrameCount) {
    world().destroy(&object());
    return;
  }
  if (engine::SpriteRenderer* renderer = _spriteRenderer.get()) renderer->sprite = frame(_idx);
}
