/*
 * Shows part of a bar by sliding a mask of the bar's size across it. onCreate builds the mask as a
 * child object, and getClearPosition gives the place one full bar length away, where nothing
 * overlaps. progressTo moves the mask from wherever it stands towards the bar, and getPercentage
 * reads the fill back from the mask's position, so it is right in the middle of a tween too. All
 * positions are in the bar's local units, pixels divided by kPixelsPerUnit.
 */
#include "core/my_progress.h"

#include "core/tween_id_default.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"

RUMO_ENUM(MyProgress::MyProgressType, {"LEFT", MyProgress::MyProgressType::LEFT},
          {"RIGHT", MyProgress::MyProgressType::RIGHT}, {"TOP", MyProgress::MyProgressType::TOP},
          {"BOTTOM", MyProgress::MyProgressType::BOTTOM},
          {"NONE", MyProgress::MyProgressType::NONE})
RUMO_COMPONENT(MyProgress) {
  type.field("_type", &MyProgress::_type);
}

int MyProgress::staticTweenId = TweenIdDefault::Progress;

namespace {
// Starts the ids afresh on a context reset, so they don't run on downwards from one run to the
// next.
const bool kResetsRegistered = [] {
  engine::AppContext::onReset([] { MyProgress::staticTweenId = TweenIdDefault::Progress; });
  return true;
}();
}  // namespace

void MyProgress::onCreate() {
  stencilSpr = Util::getInstance().layerSprite;
  auto& content = world().service<engine::Content>();
  objMaterial = content.load<engine::Material>(kBarMaterialPath);
  stencilMaterial = content.load<engine::Material>(kMaskMaterialPath);
  // Takes the current id and leaves the next lower one for the next bar, so stopping one fill
  // doesn't touch another's.
  _tweenId = staticTweenId--;
  auto* renderer = object().getComponent<engine::SpriteRenderer>();
  if (!renderer) {
    engine::log("MyProgress: " + object().name() + " has no sprite renderer");
    // A bar without a renderer has nothing to mask, so the whole object goes, not just this
    // component.
    world().destroy(&object());
    return;
  }
  _renderer = renderer;
  renderer->material = objMaterial;
  _rendererSize = renderer->sprite ? renderer->sprite->rect().size() : engine::Vec2{};

  engine::SceneObject* mask = object().addChild("stencil");
  // A hair farther than the bar: at one sorting order the farther draws first, and the mask
  // must be written before the bar is drawn inside it.
  mask->setLocalPosition(engine::Vec3{0.f, 0.f, kMaskDepth});
  engine::Vec2 layerSize = stencilSpr ? stencilSpr->rect().size() : engine::Vec2{1.f, 1.f};
  // Stretches the layer sprite to the bar's size: a 200 x 40 bar over a 100 x 100 sprite needs a
  // scale of 2 x 0.4.
  mask->setLocalScale(
      engine::Vec3{_rendererSize.x / layerSize.x, _rendererSize.y / layerSize.y, 1.f});
  auto* stencil = mask->addComponent<engine::SpriteRenderer>();
  stencil->sprite = stencilSpr;
  stencil->sortingOrder = renderer->sortingOrder;
  stencil->material = stencilMaterial;
  stencil->color = {1.f, 1.f, 1.f, 0.f};
  _stencil = stencil;
  // Has to come last, since it moves the mask through _stencil. The bar starts empty, except for
  // NONE, which shows it whole.
  setType(_type, 0.f);
}

// How far the pivot lies from the sprite's centre. For a 200 x 40 sprite with its pivot at (0, 20)
// this is (-1, 0), so the mask covers the bar at x = 1.
engine::Vec2 MyProgress::pivotOffset() const {
  const engine::SpriteRenderer* renderer = _renderer.get();
  if (!renderer || !renderer->sprite) return {};
  return (renderer->sprite->pivot() - _rendererSize / 2.f) / kPixelsPerUnit;
}

engine::Vec2 MyProgress::getClearPosition() const {
  float w = _rendererSize.x / kPixelsPerUnit, h = _rendererSize.y / kPixelsPerUnit;
  engine::Vec2 clear;
  switch (_type) {
    case MyProgressType::LEFT:
    case MyProgressType::NONE:
      clear = {-w, 0.f};
      break;
    case MyProgressType::RIGHT:
      clear = {w, 0.f};
      break;
    case MyProgressType::TOP:
      clear = {0.f, h};
      break;
    case MyProgressType::BOTTOM:
      clear = {0.f, -h};
      break;
  }
  return clear - pivotOffset();
}

// Without a mask this equals the clear position, which makes getPercentage return 0.
engine::Vec2 MyProgress::maskPosition() const {
  const engine::SpriteRenderer* stencil = _stencil.get();
  return stencil ? stencil->object().localPosition().xy() : getClearPosition();
}

void MyProgress::setType(MyProgressType type, float firstPercentage) {
  _type = type;
  if (engine::SpriteRenderer* stencil = _stencil.get())
    stencil->object().setLocalPosition(getClearPosition());
  progressTo(firstPercentage, 0.f);
}

// The percentage isn't limited here, so callers must keep it within 0..100; beyond 100 the mask
// slides past the bar and uncovers it again. A centred LEFT bar 200 pixels wide has its clear
// position at x = -2, so 25 percent moves the mask to -2 + 2 * 0.25 = -1.5.
void MyProgress::progressTo(float percentage, float duration) {
  // The old fill must end first, or two tweens would pull the mask to different places.
  engine::killTweens(_tweenId);
  engine::SpriteRenderer* stencil = _stencil.get();
  if (!stencil) return;
  float w = _rendererSize.x / kPixelsPerUnit, h = _rendererSize.y / kPixelsPerUnit;
  float share = percentage / 100.f;
  engine::Vec2 clear = getClearPosition();
  engine::Vec2 target;
  switch (_type) {
    case MyProgressType::LEFT:
      target = clear + engine::Vec2{w * share, 0.f};
      break;
    case MyProgressType::RIGHT:
      target = clear - engine::Vec2{w * share, 0.f};
      break;
    case MyProgressType::TOP:
      target = clear - engine::Vec2{0.f, h * share};
      break;
    case MyProgressType::BOTTOM:
      target = clear + engine::Vec2{0.f, h * share};
      break;
    // The whole bar shows: the mask right over it.
    case MyProgressType::NONE:
      target = -pivotOffset();
      break;
  }
  engine::moveTo(&stencil->object(), target, duration).setId(_tweenId);
}

float MyProgress::getPercentage() const {
  float span = 0.f;
  switch (_type) {
    case MyProgressType::LEFT:
    case MyProgressType::RIGHT:
      span = _rendererSize.x / kPixelsPerUnit;
      break;
    case MyProgressType::TOP:
    case MyProgressType::BOTTOM:
      span = _rendererSize.y / kPixelsPerUnit;
      break;
    case MyProgressType::NONE:
      return 0.f;
  }
  // Guards the division for a bar without a sprite, whose size is zero.
  if (span <= 0.f) return 0.f;
  return engine::distance(maskPosition(), getClearPosition()) / span * 100.f;
}

// Leaves the mask where it stands, so the fill reached so far stays visible.
void MyProgress::stopProgress() {
  engine::killTweens(_tweenId);
}
