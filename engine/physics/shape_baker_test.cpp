/*
 * Runs a table of outlines through bake, then tests convexHull on its own. Small builders make
 * each outline in du, bake turns it into shapes in metres, and the outcome, piece count and summed
 * area are held against the row. Polygon masses are also compared with Box2D's.
 */
#include "engine/physics/shape_baker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics_world.h"

namespace engine {
namespace {

using Kind = Collider::Geometry::Kind;

Collider::Geometry outline(Kind kind, std::vector<Vec2> points, float radius = 0.f) {
  Collider::Geometry g;
  g.kind = kind;
  g.points = std::move(points);
  g.radius = radius;
  return g;
}

Collider::Geometry square(float side) {
  float h = side / 2;
  return outline(Kind::Polygon, {{-h, -h}, {h, -h}, {h, h}, {-h, h}});
}

Collider::Geometry regular(int corners, float radius) {
  std::vector<Vec2> points;
  for (int i = 0; i < corners; ++i) {
    float a = 2 * kPi * i / corners;
    points.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  return outline(Kind::Polygon, points);
}

Collider::Geometry polygon(std::vector<Vec2> points) {
  return outline(Kind::Polygon, std::move(points));
}
Collider::Geometry edge(std::vector<Vec2> points) {
  return outline(Kind::Edge, std::move(points));
}

Affine2 scale(float sx, float sy) {
  return {sx, 0, 0, sy, 0, 0};
}

TEST(ShapeBaker, BakesOutlinesInMetresOrRefusesThem) {
  // Twelve triangles of r^2 sin(30 deg) / 2 = 2500 du^2 each, so 30000.
  const float twelveGonArea = 0.5f * 12 * 100 * 100 * std::sin(2 * kPi / 12);
  struct Case {
    const char* what;
    Collider::Geometry geometry;
    Affine2 placement;
    size_t pieces;  // 0: refused
    float area;     // du^2, all pieces together (circles: pi r^2)
  };
  const auto concave = polygon({{0, 0}, {100, 0}, {50, 10}, {100, 100}, {0, 100}});
  // The sheared square's area scales by 0.8 * 1 - 0.6 * 0.2 = 0.68. Twelve corners fan into pieces
  // of 8 and 6 that share the first corner. At 10^4 m out, solid() wants about 0.01 m^2 of the
  // speck, which has 0.0001, and 10 of the box, which has 100. The edge's 0.1 du step is 0.001 m,
  // below Box2D's slop.
  const Case cases[] = {
      {"square", square(100), {}, 1, 10000},
      {"mirrored square, rewound", square(100), scale(-1, 1), 1, 10000},
      {"sheared and turned square", square(100), {0.8f, 0.6f, 0.2f, 1.f, 5, 5}, 1, 6800},
      {"twelve corners, split in fans", regular(12, 100), {}, 2, twelveGonArea},
      {"concave: its hull", concave, {}, 1, 10000},
      {"collinear corners", polygon({{0, 0}, {50, 0}, {100, 0}}), {}, 0, 0},
      {"one point thrice", polygon({{5, 5}, {5, 5}, {5, 5}}), {}, 0, 0},
      {"zero scale", square(100), scale(0, 0), 0, 0},
      {"a sliver", square(100), scale(1, 1e-7f), 0, 0},
      {"a speck far out", square(1), {1, 0, 0, 1, 1e6f, 0}, 0, 0},
      {"a box far out", square(1000), {1, 0, 0, 1, 1e6f, 0}, 1, 1e6f},
      {"not a number", polygon({{0, 0}, {NAN, 0}, {0, 1}}), {}, 0, 0},
      {"far beyond range", square(100), scale(1e12f, 1e12f), 0, 0},
      {"circle under an uneven scale: the larger axis", outline(Kind::Circle, {{0, 0}}, 50),
       scale(2, 0.5f), 1, kPi * 100 * 100},
      {"circle of radius 0", outline(Kind::Circle, {{0, 0}}, 0), {}, 0, 0},
      {"edge, a tiny step dropped", edge({{0, 0}, {100, 0}, {100.1f, 0}, {200, 50}}), {}, 2, 0},
      {"edge of one point", edge({{0, 0}}), {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BakedShape> out;
    std::string why;
    bool ok = ShapeBaker::bake(c.geometry, c.placement, out, why);
    EXPECT_EQ(ok, c.pieces > 0) << why;
    EXPECT_EQ(out.size(), c.pieces);
    // bake sets the reason only when it refuses, so success must leave it empty.
    EXPECT_EQ(why.empty(), ok);
    float area = 0.f;
    for (const BakedShape& s : out) {
      const b2Shape& shape = ShapeBaker::shapeOf(s);
      b2MassData m = ShapeBaker::massOf(shape);  // density 1: the mass is the area
      // bake fills polygons in without Box2D's own set-up, so their mass data is checked against
      // what Box2D computes from the same corners.
      if (shape.GetType() == b2Shape::e_polygon) {
        b2MassData box2d;
        shape.ComputeMass(&box2d, 1.f);  // Box2D agrees on what it can take
        EXPECT_NEAR(m.mass, box2d.mass, 1e-5f);
        EXPECT_NEAR(m.I, box2d.I, 1e-5f);
        EXPECT_NEAR(m.center.x, box2d.center.x, 1e-5f);
        EXPECT_NEAR(m.center.y, box2d.center.y, 1e-5f);
      }
      EXPECT_GE(m.mass, 0.f) << "wound counter-clockwise";
      area += m.mass * kUnitsPerMetre * kUnitsPerMetre;
    }
    // Refused rows and edges have a tolerance of 0: their sum must be exactly 0.
    EXPECT_NEAR(area, c.area, c.area * 1e-3f);
  }
}

TEST(ShapeBaker, HullIsCounterClockwiseWithoutRepeatsOrStraightCorners) {
  // (1, 1.000001) welds to the earlier (1, 1), (0.5, 0) lies on a side and (0.5, 0.5) inside,
  // which leaves the unit square.
  std::vector<b2Vec2> hull = ShapeBaker::convexHull(
      {{1, 1}, {0, 0}, {1, 0}, {0.5f, 0}, {0, 1}, {0.5f, 0.5f}, {1, 1.000001f}});
  // Must stop on any other count, since the loop wraps its indices at 4.
  ASSERT_EQ(hull.size(), 4u);
  for (size_t i = 0; i < hull.size(); ++i) {
    b2Vec2 a = hull[i], b = hull[(i + 1) % 4], c = hull[(i + 2) % 4];
    // Strictly positive, because a straight corner would give 0.
    EXPECT_GT(b2Cross(b - a, c - b), 0.f);
  }
}

}  // namespace
}  // namespace engine
