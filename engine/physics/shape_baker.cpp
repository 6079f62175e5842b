#include "engine/physics/shape_baker.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"

namespace engine {
namespace {

// Box2D welds corners closer than this; they count as one here too.
constexpr float kWeldSquared = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
// Box2D asserts on a polygon whose area is about zero; stay well clear (0.01 du^2).
constexpr float kMinArea = 1.0e-6f;

bool usable(b2Vec2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= ShapeBaker::kMaxCoordinate &&
         std::fabs(p.y) <= ShapeBaker::kMaxCoordinate;
}

b2Vec2 toBody(const Affine2& placement, Vec2 local) {
  Vec2 p = placement.apply(local);
  return {p.x / kUnitsPerMetre, p.y / kUnitsPerMetre};
}

float cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float area(const std::vector<b2Vec2>& hull) {
  float twice = 0.f;
  for (size_t i = 1; i + 1 < hull.size(); ++i) twice += cross(hull[0], hull[i], hull[i + 1]);
  return 0.5f * twice;
}

}  // namespace

std::vector<b2Vec2> ShapeBaker::convexHull(std::vector<b2Vec2> points) {
  std::vector<b2Vec2> kept;
  for (b2Vec2 p : points) {
    bool near = std::any_of(kept.begin(), kept.end(),
                            [&](b2Vec2 k) { return b2DistanceSquared(k, p) < kWeldSquared; });
    if (!near) kept.push_back(p);
  }
  if (kept.size() < 3) return {};
  std::sort(kept.begin(), kept.end(),
            [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Andrew's monotone chain; collinear corners are dropped.
  std::vector<b2Vec2> hull(2 * kept.size());
  size_t k = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], kept[i]) <= 0.f) --k;
    hull[k++] = kept[i];
  }
  for (size_t i = kept.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], kept[i]) <= 0.f) --k;
    hull[k++] = kept[i];
  }
  hull.resize(k > 0 ? k - 1 : 0);
  return hull.size() >= 3 ? hull : std::vector<b2Vec2>{};
}

bool ShapeBaker::bake(const Collider::Geometry& geometry, const Affine2& placement,
                      std::vector<BakedShape>& out, std::string& why) {
  out.clear();
  std::vector<b2Vec2> points;
  points.reserve(geometry.points.size());
  for (Vec2 p : geometry.points) {
    b2Vec2 q = toBody(placement, p);
    if (!usable(q)) {
      why = "a point is not a finite number in range";
      return false;
    }
    points.push_back(q);
  }

  switch (geometry.kind) {
    case Collider::Geometry::Kind::Circle: {
      // The larger axis of the scale, as a circle cannot turn into an ellipse.
      float sx = std::hypot(placement.a, placement.b), sy = std::hypot(placement.c, placement.d);
      float radius = std::fabs(geometry.radius) * std::max(sx, sy) / kUnitsPerMetre;
      if (points.empty() || !std::isfinite(radius) || radius > kMaxCoordinate) {
        why = "the radius is not a finite number in range";
        return false;
      }
      if (radius <= 0.f) {
        why = "the radius is zero";
        return false;
      }
      b2CircleShape circle;
      circle.m_p = points[0];
      circle.m_radius = radius;
      out.emplace_back(circle);
      return true;
    }
    case Collider::Geometry::Kind::Polygon: {
      std::vector<b2Vec2> hull = convexHull(points);
      if (hull.empty() || area(hull) < kMinArea) {
        why = "the outline has no area";
        return false;
      }
      // A fan of pieces from the first corner, each within Box2D's corner limit.
      constexpr size_t kMax = b2_maxPolygonVertices;
      for (size_t first = 1; first + 1 < hull.size(); first += kMax - 2) {
        size_t last = std::min(first + kMax - 2, hull.size() - 1);
        std::vector<b2Vec2> piece{hull[0]};
        piece.insert(piece.end(), hull.begin() + static_cast<std::ptrdiff_t>(first),
                     hull.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        if (area(piece) < kMinArea) continue;
        b2PolygonShape polygon;
        polygon.Set(piece.data(), static_cast<int32>(piece.size()));
        out.emplace_back(polygon);
      }
      if (out.empty()) why = "the outline has no area";
      return !out.empty();
    }
    case Collider::Geometry::Kind::Edge: {
      for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (b2DistanceSquared(points[i], points[i + 1]) < b2_linearSlop * b2_linearSlop) continue;
        b2EdgeShape edge;
        edge.SetTwoSided(points[i], points[i + 1]);
        out.emplace_back(edge);
      }
      if (out.empty()) why = "the line has no length";
      return !out.empty();
    }
  }
  return false;
}

const b2Shape& ShapeBaker::shapeOf(const BakedShape& baked) {
  return std::visit([](const auto& s) -> const b2Shape& { return s; }, baked);
}

}  // namespace engine
