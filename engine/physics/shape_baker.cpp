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
// Area over length times extent: some thousand times what float rounding can take away.
constexpr float kThickness = 1.0e-4f;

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

// Box2D recomputes the area in float from its own first corner and asserts that it is not
// about zero. Rounding there grows with the outline's length and its distance from the
// origin, so a piece must be thick well beyond that: a sliver, or a speck far out, is refused.
bool solid(const std::vector<b2Vec2>& piece) {
  float longest = 0.f, farthest = 0.f;
  for (size_t i = 0; i < piece.size(); ++i) {
    longest = std::max(longest, b2Distance(piece[i], piece[(i + 1) % piece.size()]));
    farthest = std::max({farthest, std::fabs(piece[i].x), std::fabs(piece[i].y)});
  }
  float a = area(piece);
  return a >= kMinArea && a >= kThickness * longest * std::max(longest, farthest);
}

// Box2D's own polygon set-up runs its own hull in float and asserts when that goes astray
// on corners that are nearly in line; the corners here are a checked hull already, so the
// polygon is filled in directly.
b2PolygonShape polygonOf(const std::vector<b2Vec2>& hull) {
  b2PolygonShape polygon;
  int32 n = static_cast<int32>(hull.size());
  polygon.m_count = n;
  for (int32 i = 0; i < n; ++i) {
    polygon.m_vertices[i] = hull[static_cast<size_t>(i)];
    b2Vec2 edge = hull[static_cast<size_t>((i + 1) % n)] - hull[static_cast<size_t>(i)];
    polygon.m_normals[i] = b2Cross(edge, 1.0f);
    polygon.m_normals[i].Normalize();
  }
  polygon.m_centroid = ShapeBaker::massOf(polygon).center;
  return polygon;
}

}  // namespace

b2MassData ShapeBaker::massOf(const b2Shape& shape) {
  b2MassData m{};
  if (shape.GetType() == b2Shape::e_circle) {
    const auto& circle = static_cast<const b2CircleShape&>(shape);
    float r2 = circle.m_radius * circle.m_radius;
    m.mass = b2_pi * r2;
    m.center = circle.m_p;
    m.I = m.mass * (0.5f * r2 + b2Dot(circle.m_p, circle.m_p));
    return m;
  }
  if (shape.GetType() != b2Shape::e_polygon) return m;  // an edge has no area
  // Triangles fanned from the first corner, summed in double: area, centroid and the second
  // moment, then moved to the body's origin.
  const auto& polygon = static_cast<const b2PolygonShape&>(shape);
  const b2Vec2 s = polygon.m_vertices[0];
  double area = 0, cx = 0, cy = 0, inertia = 0;
  for (int32 i = 1; i + 1 < polygon.m_count; ++i) {
    double ax = polygon.m_vertices[i].x - s.x, ay = polygon.m_vertices[i].y - s.y;
    double bx = polygon.m_vertices[i + 1].x - s.x, by = polygon.m_vertices[i + 1].y - s.y;
    double d = ax * by - ay * bx;
    area += 0.5 * d;
    cx += d * (ax + bx) / 6.0;
    cy += d * (ay + by) / 6.0;
    inertia += d / 12.0 * (ax * ax + ax * bx + bx * bx + ay * ay + ay * by + by * by);
  }
  if (!(area > 0)) return m;
  cx /= area;
  cy /= area;
  double ox = s.x + cx, oy = s.y + cy;
  m.mass = static_cast<float>(area);
  m.center.Set(static_cast<float>(ox), static_cast<float>(oy));
  m.I = static_cast<float>(inertia + area * (ox * ox + oy * oy - cx * cx - cy * cy));
  return m;
}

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
      if (hull.empty() || !solid(hull)) {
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
        if (!solid(piece)) continue;
        out.emplace_back(polygonOf(piece));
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
