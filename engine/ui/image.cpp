/*
 * Draws one quad over the element's rectangle, textured when there is a sprite; without a
 * RectTransform nothing is drawn.
 */
#include "engine/ui/image.h"

namespace engine::ui {

void Image::setNativeSize() {
  if (!sprite) return;
  // Canvas units are sprite pixels at 100 pixels per unit.
  rectTransform().setSize(sprite->rect().size() * (100.f / sprite->pixelsPerUnit()));
}

void Image::draw(DrawList& list) {
  const RectTransform* rt = rectTransformIfAny();
  if (!rt) return;
  Rect r = rt->rect();
  if (sprite && preserveAspect && r.width > 0.f && r.height > 0.f) {
    float aspect = sprite->rect().width / sprite->rect().height;
    // The rectangle is wider than the sprite: keep the height and centre across. A square sprite
    // in 200 x 100 gets 100 x 100, moved in by 50.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    } else {
      float h = r.width / aspect;
      r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
    }
  }
  Rect uv{0, 0, 1, 1};
  if (sprite) {
    auto c = sprite->uvCorners();
    uv = Rect::fromMinMax(c[0], c[2]);
  }
  list.addQuad(sprite ? sprite->texture().get() : nullptr, quad(r, uv), drawnColor(), 0);
}

}  // namespace engine::ui
