#include "menus/blind.h"

#include "core/util.h"
#include "engine/content/instantiate.h"
#include "engine/log/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/colored.h"
#include "engine/tween/tweens.h"
#include "engine/ui/graphic.h"

engine::SceneObject* Blind::make(engine::SceneObject* parent, float alpha, bool scaled,
                                 bool centred) {
  Util& util = Util::getInstance();
  if (!util.blindPrefab || !parent) {
    engine::log("Blind: no blind template or no parent");
    return nullptr;
  }
  engine::InstantiateOptions options;
  if (scaled) options.localScale = engine::Vec3{kScale, kScale, 1.f};
  engine::SceneObject* blind = engine::instantiate(*util.blindPrefab, parent, options);
  if (centred) blind->setLocalPosition(kDesignCentre);
  if (auto* colored = dynamic_cast<engine::Colored*>(shadeOf(blind)))
    colored->setTweenColor({0.f, 0.f, 0.f, alpha});
  return blind;
}

engine::Component* Blind::shadeOf(engine::SceneObject* blind) {
  if (!blind) return nullptr;
  if (auto* renderer = blind->getComponentInChildren<engine::SpriteRenderer>(true)) return renderer;
  return blind->getComponentInChildren<engine::ui::Graphic>(true);
}

engine::Tween& Blind::fadeTo(engine::SceneObject* blind, float alpha, float duration) {
  return engine::fadeTo(shadeOf(blind), alpha, duration);
}

void Blind::setSortingOrder(engine::SceneObject* blind, int order) {
  if (!blind) return;
  if (auto* renderer = blind->getComponentInChildren<engine::SpriteRenderer>(true))
    renderer->sortingOrder = order;
}

engine::Sequence& Blind::appendFade(engine::Sequence& sequence, engine::SceneObject* blind,
                                    float alpha, float duration) {
  if (!shadeOf(blind)) return sequence.appendInterval(duration);
  return sequence.append(fadeTo(blind, alpha, duration));
}
