#pragma once
// SpriteRenderer: shows a sprite at its object, tinted by a colour, optionally mirrored, in
// the frame's draw order by its sorting order. The colour is kept as written and clamped only
// when drawn, so a tween may overshoot. Enabled (the component flag) is apart from the
// object's active flag.

#include <memory>
#include <optional>

#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/scene/colored.h"

namespace engine {

class SpriteRenderer : public Drawable, public Colored {
 public:
  std::shared_ptr<Sprite> sprite;  // none: draws nothing
  Color color;                     // white
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;
  std::shared_ptr<Material> material;  // none: Material::defaultSprite()

  std::string typeName() const override { return "SpriteRenderer"; }

  float alpha() const { return color.a; }
  void setAlpha(float a) { color.a = a; }
  // The material drawn with (the default one when none is set).
  const std::shared_ptr<Material>& sharedMaterial() const;

  // The sprite's rectangle in world space (the bounding box of its transformed corners);
  // none without a sprite.
  std::optional<Rect> bounds() const;
  // The same in the local space of `space` (any object); none without a sprite or when that
  // object's transform is singular.
  std::optional<Rect> boundsIn(const SceneObject& space) const;
  // The sprite's four corners in world space, counter-clockwise from its bottom-left.
  std::optional<std::array<Vec2, 4>> worldCorners() const;

  void draw(DrawList& list) override;
  std::optional<Rect> worldRect() const override { return bounds(); }

  Color tweenColor() const override { return color; }
  void setTweenColor(Color c) override { color = c; }
};

}  // namespace engine
