/*
 * Works out a UI rectangle from its parent's rectangle and its own anchors, pivot and size delta.
 * Sizes resolve up the tree through parentSize(), and anchorReference() is the point that
 * separates the local position from the anchored one. No derived value is stored, so a changed
 * parent shows at the next read. That is why the setters for anchors, pivot and size go through
 * keepingPositions(), which rewrites local positions to hold the anchored ones.
 */
#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/scene/scene_object.h"

namespace engine::ui {
namespace {

// Records a parent before its children, and walks on through objects that have no RectTransform.
void collectBelow(SceneObject& o, std::vector<std::pair<Ref<RectTransform>, Vec2>>& out) {
  for (const auto& child : o.children()) {
    if (auto* rt = child->getComponent<RectTransform>())
      out.push_back({Ref<RectTransform>(rt), rt->anchoredPosition()});
    collectBelow(*child, out);
  }
}

}  // namespace

Vec2 RectTransform::parentSize() const {
  SceneObject* parent = object().parent();
  if (!parent) return {};
  auto* rt = parent->getComponent<RectTransform>();
  return rt ? rt->size() : Vec2{};
}

// Where the anchors are apart, the pivot picks the point between them. In a 530 x 200 parent with
// a centred pivot, anchors at (0, 0) give (-265, -100).
Vec2 RectTransform::anchorReference() const {
  SceneObject* parent = object().parent();
  RectTransform* prt = parent ? parent->getComponent<RectTransform>() : nullptr;
  if (!prt) return {};
  Rect r = prt->rect();
  Vec2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
         anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  return {r.x + r.width * a.x, r.y + r.height * a.y};
}

template <class Change>
void RectTransform::keepingPositions(Change change) {
  // Read before change(): afterwards the same call would measure against the new rectangle.
  Vec2 own = anchoredPosition();
  std::vector<std::pair<Ref<RectTransform>, Vec2>> below;
  collectBelow(object(), below);
  change();
  setAnchoredPosition(own);
  // Parents first: a child's reference depends on its parent's rectangle only.
  for (auto& [rt, position] : below)
    if (rt) rt->setAnchoredPosition(position);
}

void RectTransform::setAnchorMin(Vec2 a) {
  keepingPositions([&] { anchorMin_ = a; });
}
void RectTransform::setAnchorMax(Vec2 a) {
  keepingPositions([&] { anchorMax_ = a; });
}
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
  keepingPositions([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
void RectTransform::setPivot(Vec2 p) {
  keepingPositions([&] { pivot_ = p; });
}
void RectTransform::setSizeDelta(Vec2 d) {
  keepingPositions([&] { sizeDelta_ = d; });
}

Vec2 RectTransform::size() const {
  Vec2 p = parentSize();
  return {p.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
          p.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

void RectTransform::setSize(Vec2 s) {
  // The inverse of size(): under a parent 1024 wide with anchors from 0 to 1, a wanted width of
  // 1000 gives a delta of -24.
  Vec2 p = parentSize();
  setSizeDelta(
      {s.x - p.x * (anchorMax_.x - anchorMin_.x), s.y - p.y * (anchorMax_.y - anchorMin_.y)});
}

Vec2 RectTransform::anchoredPosition() const {
  return object().localPosition().xy() - anchorReference();
}

void RectTransform::setAnchoredPosition(Vec2 p) {
  Vec2 local = anchorReference() + p;
  if (local != object().localPosition().xy()) object().setLocalPosition(local);
}

Rect RectTransform::rect() const {
  Vec2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

std::array<Vec2, 4> RectTransform::worldCorners() const {
  Rect r = rect();
  Affine2 m = object().worldMatrix();
  return {m.apply(r.min()), m.apply({r.max().x, r.y}), m.apply(r.max()), m.apply({r.x, r.max().y})};
}

bool RectTransform::containsWorldPoint(Vec2 world) const {
  Affine2 m = object().worldMatrix();
  if (!m.invertible()) return false;
  return rect().contains(m.inverse().apply(world));
}

}  // namespace engine::ui
