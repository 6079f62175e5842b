#pragma once
// BoxCollider: a rectangle centred on the offset.

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  std::string typeName() const override { return "BoxCollider"; }
  Vec2 size{1.f, 1.f};  // local units

  void describe(Geometry& out) const override {
    Vec2 h = size * 0.5f;
    out.kind = Geometry::Kind::Polygon;
    out.points.assign({offset + Vec2{-h.x, -h.y}, offset + Vec2{h.x, -h.y}, offset + Vec2{h.x, h.y},
                       offset + Vec2{-h.x, h.y}});
    out.radius = 0.f;
  }
};

}  // namespace engine
