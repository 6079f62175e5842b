#pragma once
// Drawable: a component that shows something. The renderer asks every active and enabled
// drawable, in hierarchy order, to add its triangles to the frame's draw list; the list sorts
// them (see draw_list.h). Sprite renderers, UI graphics and skeletons are drawables.

#include <optional>

#include "engine/render/draw_list.h"
#include "engine/render/rect.h"
#include "engine/scene/component.h"

namespace engine {

class Drawable : public Component {
 public:
  // Vertices in world space (the object's world matrix applied).
  virtual void draw(DrawList& list) = 0;
  // The world rectangle it covers now, if it shows anything (scripts tap its centre).
  virtual std::optional<Rect> worldRect() const { return std::nullopt; }
  // UI graphics draw inside their canvas's group; sprites and skeletons sort by their own
  // sorting order wherever they sit.
  virtual bool drawsInGroup() const { return false; }
};

}  // namespace engine
