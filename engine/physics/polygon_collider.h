#pragma once
// PolygonCollider: a convex outline (a concave one is read as its convex hull); any winding.

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class PolygonCollider : public Collider {
 public:
  std::string typeName() const override { return "PolygonCollider"; }
  std::vector<Vec2> points;  // local units

  void describe(Geometry& out) const override {
    out.kind = Geometry::Kind::Polygon;
    out.points.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) out.points[i] = points[i] + offset;
    out.radius = 0.f;
  }
};

}  // namespace engine
