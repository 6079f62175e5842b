#pragma once
// ShapeBaker: turns a collider's outline (its object's local units) into Box2D shapes in the
// frame of the body it belongs to (metres). The placement carries the world scale, so radii
// come out absolute, mirrored outlines are rewound, and a polygon of more corners than Box2D
// takes is split into convex pieces. Box2D aborts on degenerate shapes, so nothing reaches it
// that it would refuse: such an outline bakes to nothing and says why.

#include <box2d/box2d.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"

namespace engine {

using BakedShape = std::variant<b2CircleShape, b2PolygonShape, b2EdgeShape>;

class ShapeBaker {
 public:
  // Largest coordinate accepted, in metres (Box2D's tree loses its precision far beyond).
  static constexpr float kMaxCoordinate = 1.0e5f;

  // The shapes for the outline; false (and `why`) when there are none.
  static bool bake(const Collider::Geometry& geometry, const Affine2& placement,
                   std::vector<BakedShape>& out, std::string& why);
  static const b2Shape& shapeOf(const BakedShape& baked);
  // At density 1: the area, its centre and its second moment about the body's origin.
  static b2MassData massOf(const b2Shape& shape);

  // The convex hull, counter-clockwise, of points closer than Box2D's weld distance merged.
  static std::vector<b2Vec2> convexHull(std::vector<b2Vec2> points);
};

}  // namespace engine
