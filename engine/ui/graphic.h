#pragma once
// Graphic: a UI element that draws in its rectangle: image, raw image, text. Its colour is
// stored as written and clamped when drawn; a selectable's press or disabled tint multiplies
// it apart from the colour, so a fade tween and a tint never overwrite each other. A raycast
// target takes the pointer (it blocks what lies under it, handler or not).

#include "engine/render/drawable.h"
#include "engine/scene/colored.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Graphic : public Drawable, public Colored {
 public:
  Color color;  // white
  bool raycastTarget = true;

  // The element's rectangle (added when missing).
  RectTransform& rectTransform();
  const RectTransform* rectTransformIfAny() const;

  Color tint() const { return tint_; }
  void setTint(Color t) { tint_ = t; }
  // colour x tint, clamped.
  Color drawnColor() const;

  std::optional<Rect> worldRect() const override;
  bool drawsInGroup() const override { return true; }

  Color tweenColor() const override { return color; }
  void setTweenColor(Color c) override { color = c; }

 protected:
  // The rectangle's corners in world space with texture coordinates (uv rect of a texture).
  std::array<DrawVertex, 4> quad(Rect local, Rect uv = {0, 0, 1, 1}) const;

 private:
  Color tint_;
};

}  // namespace engine::ui
