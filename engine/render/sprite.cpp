/*
 * Turns a texture region into a sprite and answers the geometry questions asked when it is drawn.
 * whole() goes through create(), which checks the input and changes the pivot from a fraction of
 * the rect to pixels before constructing. From then on world sizes come from dividing pixels by
 * the pixels per unit, and texture coordinates from dividing pixels by the texture size.
 */
#include "engine/render/sprite.h"

#include "engine/log/log.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivotPixels, float pixelsPerUnit,
               std::string name)
    : texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivotPixels),
      pixelsPerUnit_(pixelsPerUnit > 0.f ? pixelsPerUnit : kDefaultPixelsPerUnit),
      name_(std::move(name)) {}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                       float pixelsPerUnit, std::string name) {
  if (!texture) {
    log("sprite " + name + " refused: no texture");
    return nullptr;
  }
  constexpr float kSlack = 0.001f;  // rects computed in float may overshoot by a hair
  bool inside = rect.width > 0.f && rect.height > 0.f && rect.x >= -kSlack && rect.y >= -kSlack &&
                rect.x + rect.width <= texture->width() + kSlack &&
                rect.y + rect.height <= texture->height() + kSlack;
  // The negated comparison also refuses a NaN, which "pixelsPerUnit <= 0" would let through.
  if (!inside || !(pixelsPerUnit > 0.f)) {
    log("sprite " + name + " refused: the rect is not inside the texture " + texture->name() +
        " or the pixels per unit are not positive");
    return nullptr;
  }
  // For a 200 x 100 rect, a pivot of (0.5, 0) becomes (100, 0) pixels.
  Vec2 pivotPixels{pivot.x * rect.width, pivot.y * rect.height};
  return std::make_shared<Sprite>(std::move(texture), rect, pivotPixels, pixelsPerUnit,
                                  std::move(name));
}

std::shared_ptr<Sprite> Sprite::whole(std::shared_ptr<Texture> texture, Vec2 pivot,
                                      float pixelsPerUnit, std::string name) {
  // The size below needs a texture, so a null one goes straight to create(), which logs and
  // refuses it.
  if (!texture) return create(nullptr, {}, pivot, pixelsPerUnit, std::move(name));
  Rect all{0.f, 0.f, texture->size().x, texture->size().y};
  return create(std::move(texture), all, pivot, pixelsPerUnit, std::move(name));
}

Vec2 Sprite::normalizedPivot() const {
  return {rect_.width > 0.f ? pivot_.x / rect_.width : 0.f,
          rect_.height > 0.f ? pivot_.y / rect_.height : 0.f};
}

// A 200 x 100 rect with its pivot at (100, 50) and 100 pixels per unit gives {-1, -0.5, 2, 1}.
Rect Sprite::localBounds() const {
  return {-pivot_.x / pixelsPerUnit_, -pivot_.y / pixelsPerUnit_, rect_.width / pixelsPerUnit_,
          rect_.height / pixelsPerUnit_};
}

std::array<Vec2, 4> Sprite::uvCorners() const {
  float tw = texture_ ? texture_->size().x : 1.f, th = texture_ ? texture_->size().y : 1.f;
  float u0 = rect_.x / tw, v0 = rect_.y / th;
  float u1 = (rect_.x + rect_.width) / tw, v1 = (rect_.y + rect_.height) / th;
  return {Vec2{u0, v0}, Vec2{u1, v0}, Vec2{u1, v1}, Vec2{u0, v1}};
}

}  // namespace engine
