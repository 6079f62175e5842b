/*
 * Places a sprite in the world and queues it for drawing. worldCorners() combines the sprite's
 * local bounds, the flips and the object's matrix; the bounds queries and draw() start from its
 * result, so without a sprite they yield nothing.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/scene/scene_object.h"

namespace engine {

const std::shared_ptr<Material>& SpriteRenderer::sharedMaterial() const {
  if (material) return material;
  static const std::shared_ptr<Material> fallback = Material::defaultSprite();
  return fallback;
}

std::optional<std::array<Vec2, 4>> SpriteRenderer::worldCorners() const {
  if (!sprite) return std::nullopt;
  Rect r = sprite->localBounds();
  float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
  // A flip mirrors the picture about the pivot.
  if (flipX) x0 = -x0, x1 = -x1;
  // The corners are not reordered after a flip: corner i still pairs with texture coordinate i in
  // draw(), and that is what mirrors the picture.
  if (flipY) y0 = -y0, y1 = -y1;
  Affine2 m = object().worldMatrix();
  return std::array<Vec2, 4>{m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x1, y1}),
                             m.apply({x0, y1})};
}

std::optional<Rect> SpriteRenderer::bounds() const {
  auto corners = worldCorners();
  if (!corners) return std::nullopt;
  return Rect::around(*corners);
}

std::optional<Rect> SpriteRenderer::boundsIn(const SceneObject& space) const {
  auto corners = worldCorners();
  if (!corners) return std::nullopt;
  Affine2 toSpace = space.worldMatrix();
  // A scale of zero, for example, has no inverse to map the corners with.
  if (!toSpace.invertible()) return std::nullopt;
  toSpace = toSpace.inverse();
  for (auto& p : *corners) p = toSpace.apply(p);
  return Rect::around(*corners);
}

void SpriteRenderer::draw(DrawList& list) {
  auto corners = worldCorners();
  if (!corners) return;
  auto uv = sprite->uvCorners();
  std::array<DrawVertex, 4> quad;
  for (int i = 0; i < 4; ++i) quad[i] = {(*corners)[i], uv[i]};
  list.addQuad(sprite->texture().get(), quad, color, sortingOrder, sharedMaterial().get());
}

}  // namespace engine
