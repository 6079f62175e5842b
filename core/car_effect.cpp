/*
 * Builds all its stars at once when the component starts and leaves their motion to tweens, so no
 * code here runs per frame. A star gets a random point on the unit circle, a staggered start and a
 * timer that ends in starDone. That method counts the finished stars in _curCnt, and the star that
 * brings the count to _maxCnt takes the whole object with it.
 */
#include "core/car_effect.h"

#include <cmath>

#include "engine/content/component_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"

RUMO_COMPONENT(CarEffect) {
  type.field("starSprite", &CarEffect::starSprite).field("_maxCnt", &CarEffect::_maxCnt);
}

void CarEffect::onStart() {
  if (_maxCnt <= 0) return;
  auto& random = world().random();
  for (int i = 0; i < _maxCnt; ++i) {
    // x = 0.6 gives y = 0.8, and the draw below flips the sign about half the time; max keeps a
    // rounding slip below zero out of the square root.
    float x = random.realClosed(-1.f, 1.f);
    float y = std::sqrt(std::max(0.f, 1.f - x * x));
    if (random.realClosed(0.f, 100.f) <= 50.f) y = -y;

    engine::SceneObject* star = object().addChild("star");
    star->setLocalScale(engine::Vec3{kStarScale, kStarScale, kStarScale});
    auto* renderer = star->addComponent<engine::SpriteRenderer>();
    renderer->sprite = starSprite;
    renderer->sortingOrder = kStarSortingOrder;
    renderer->color = {1.f, 1.f, 1.f, 0.f};
    engine::Color color{random.realClosed(0.9f, 1.f), random.realClosed(0.9f, 1.f),
                        random.realClosed(0.9f, 1.f), 1.f};

    float wait = kStagger * static_cast<float>(i);
    engine::rotateTo(star, 360.f, 3.f, engine::RotateMode::Relative).setOwner(&object());
    // The callback runs later, so it holds a Ref that tests empty once the renderer is gone.
    engine::Ref<engine::SpriteRenderer> ref(renderer);
    engine::sequence()
        .appendInterval(wait)
        .appendCallback([ref, color] {
          if (ref) ref->color = color;
        })
        .append(engine::moveTo(star, {x, y}, 1.f))
        .append(engine::moveTo(star, {0.f, 0.f}, 2.f))
        .setOwner(&object());
    // Star 20 waits 0.2 s and is removed between 1.5 and 1.6 s, while its two-second return is
    // still running.
    float life = wait + 1.f + random.realClosed(0.3f, 0.4f);
    engine::sequence()
        .appendInterval(life)
        .appendCallback(
            [this, done = engine::Ref<engine::SceneObject>(star)] { starDone(done.get()); })
        .setTarget(star)
        .setOwner(&object());
  }
}

void CarEffect::starDone(engine::SceneObject* star) {
  if (!star) return;
  world().destroy(star);
  if (++_curCnt == _maxCnt) world().destroy(&object());
}
