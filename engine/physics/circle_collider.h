#pragma once
// CircleCollider: a circle; under a non-uniform scale its radius follows the larger axis.

#include "engine/physics/collider.h"

namespace engine {

class CircleCollider : public Collider {
 public:
  std::string typeName() const override { return "CircleCollider"; }
  float radius = 0.5f;  // local units

  void describe(Geometry& out) const override {
    out.kind = Geometry::Kind::Circle;
    out.points.assign(1, offset);
    out.radius = radius;
  }
};

}  // namespace engine
