#pragma once
// EdgeCollider: a line through its points (ground profiles, walls); both sides are solid.

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class EdgeCollider : public Collider {
 public:
  std::string typeName() const override { return "EdgeCollider"; }
  std::vector<Vec2> points{{-0.5f, 0.f}, {0.5f, 0.f}};  // local units

  void describe(Geometry& out) const override {
    out.kind = Geometry::Kind::Edge;
    out.points.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) out.points[i] = points[i] + offset;
    out.radius = 0.f;
  }
};

}  // namespace engine
