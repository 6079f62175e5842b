/*
 * Common ground for the drawn UI elements: a subclass places its corners with quad() and colours
 * them with drawnColor(), both worked out anew on each call from the object's current state.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/scene/scene_object.h"

namespace engine::ui {

RectTransform& Graphic::rectTransform() {
  if (auto* rt = object().getComponent<RectTransform>()) return *rt;
  return *object().addComponent<RectTransform>();
}

const RectTransform* Graphic::rectTransformIfAny() const {
  return object().getComponent<RectTransform>();
}

Color Graphic::drawnColor() const {
  // Each factor is clamped before the product, so a stored 1.5 under a tint of 0.784 gives 0.784,
  // not 1.
  auto c = [](float v) { return std::clamp(v, 0.f, 1.f); };
  return {c(color.r) * c(tint_.r), c(color.g) * c(tint_.g), c(color.b) * c(tint_.b),
          c(color.a) * c(tint_.a)};
}

std::optional<Rect> Graphic::worldRect() const {
  const RectTransform* rt = rectTransformIfAny();
  if (!rt) return std::nullopt;
  return Rect::around(rt->worldCorners());
}

// Corners go round from the local minimum, each paired with the matching uv corner.
std::array<DrawVertex, 4> Graphic::quad(Rect local, Rect uv) const {
  Affine2 m = object().worldMatrix();
  return {DrawVertex{m.apply(local.min()), uv.min()},
          DrawVertex{m.apply({local.max().x, local.y}), {uv.max().x, uv.y}},
          DrawVertex{m.apply(local.max()), uv.max()},
          DrawVertex{m.apply({local.x, local.max().y}), {uv.x, uv.max().y}}};
}

}  // namespace engine::ui
