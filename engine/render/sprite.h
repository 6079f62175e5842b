#pragma once
// Sprite: a region of a texture with a pivot, shown at a number of pixels per world unit.
// Shared by every renderer that shows it (std::shared_ptr), so it lives while it is used.

#include <array>
#include <memory>
#include <string>

#include "engine/render/rect.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite {
 public:
  static constexpr float kDefaultPixelsPerUnit = 100.f;

  // `rect` in texture pixels, `pivot` normalised within the rect ((0.5, 0.5) is the centre).
  // None (and a log line) without a texture, for a rect not inside it or pixelsPerUnit <= 0.
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect,
                                        Vec2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = kDefaultPixelsPerUnit,
                                        std::string name = {});
  // The whole texture.
  static std::shared_ptr<Sprite> whole(std::shared_ptr<Texture> texture, Vec2 pivot = {0.5f, 0.5f},
                                       float pixelsPerUnit = kDefaultPixelsPerUnit,
                                       std::string name = {});

  Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivotPixels, float pixelsPerUnit,
         std::string name);

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  Rect rect() const { return rect_; }    // pixels
  Vec2 pivot() const { return pivot_; }  // pixels from the rect's bottom-left
  Vec2 normalizedPivot() const;          // pivot / rect size
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // The size in world units at scale 1 (rect size / pixels per unit).
  Vec2 unitSize() const { return rect_.size() / pixelsPerUnit_; }
  // The rectangle it covers in its object's local space (the pivot at the origin).
  Rect localBounds() const;
  // Texture coordinates of the rect's corners, 0..1, bottom-left, bottom-right, top-right,
  // top-left.
  std::array<Vec2, 4> uvCorners() const;

 private:
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  Vec2 pivot_;
  float pixelsPerUnit_ = kDefaultPixelsPerUnit;
  std::string name_;
};

}  // namespace engine
