#pragma once
// RectTransform: the rectangle of a UI element, in the same tree as every other transform.
// Anchors pick a point (or a stretch) of the parent's rectangle, the pivot is the point of
// this rectangle that sits there, and the anchored position is the offset between the two.
// The object's local position is the one truth: the anchored position is read from it and
// written to it, so a tween that moves the local position moves the element. Changing the
// anchors, pivot or size keeps the anchored position of this element and of its children.

#include <array>
#include <string>

#include "engine/math/math.h"
#include "engine/render/rect.h"
#include "engine/scene/component.h"

namespace engine::ui {

class RectTransform : public Component {
 public:
  std::string typeName() const override { return "RectTransform"; }

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void setAnchorMin(Vec2 a);
  void setAnchorMax(Vec2 a);
  void setAnchors(Vec2 min, Vec2 max);
  void setPivot(Vec2 p);
  void setSizeDelta(Vec2 d);
  // The rectangle's size, whatever the anchors (sets the size delta that gives it).
  Vec2 size() const;
  void setSize(Vec2 size);

  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 p);

  // In the object's local space: the pivot at the origin.
  Rect rect() const;
  // The four corners in world space, counter-clockwise from the bottom-left.
  std::array<Vec2, 4> worldCorners() const;
  // Whether a world point lies in the rectangle (false for a singular transform).
  bool containsWorldPoint(Vec2 world) const;

 private:
  // The point of the parent's rectangle the anchors give, in the parent's local space.
  Vec2 anchorReference() const;
  Vec2 parentSize() const;
  template <class Change>
  void keepingPositions(Change change);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100.f, 100.f};
};

}  // namespace engine::ui
