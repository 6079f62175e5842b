#pragma once
// Collider: a shape on a scene object that touches other colliders. It belongs to the body on
// its object, else to the nearest ancestor's, else it is static (it stays where its object is,
// and follows its object when that is moved). A trigger only reports overlaps; a solid
// collider also pushes. The object's `layer` (0..31) and the world's layer matrix decide which
// pairs meet at all.
//
// The settings are plain fields, read when the collider enters the world and before every
// physics step; `isTrigger` also counts at once for the contacts still to be delivered.
// Shapes are baked from the object's world scale, so a zoomed parent zooms its colliders.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/contact.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace engine {

class PhysicsBody;
class PhysicsWorld;

class Collider : public Component {
 public:
  Vec2 offset;  // in the object's local units
  bool isTrigger = false;

  // The body it moves with; none when static.
  PhysicsBody* attachedBody() const;
  // The colliders it touches now (as of the last step, less those gone since).
  std::vector<Collider*> touching() const;
  bool inWorld() const { return inWorld_; }
  // Order of creation: contacts are delivered pair by pair in this order.
  uint32_t creationIndex() const { return index_; }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

  // The outline in the object's local units, offset applied.
  struct Geometry {
    enum class Kind { Circle, Polygon, Edge };
    Kind kind = Kind::Circle;
    std::vector<Vec2> points;  // circle: its centre; polygon: corners; edge: a polyline
    float radius = 0.f;
    bool operator==(const Geometry&) const = default;
  };
  virtual void describe(Geometry& out) const = 0;

 private:
  friend class PhysicsWorld;
  uint32_t index_ = 0;
  bool inWorld_ = false;
};

}  // namespace engine
