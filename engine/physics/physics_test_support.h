#pragma once
// Shared by the physics tests: a world advanced one physics step per frame, objects with a
// body and a collider made in one line, and a component that writes down what it hears.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace engine::physics_test {

// Every contact a component hears, as "self event other", in order, across all components.
inline std::vector<std::string>& heard() {
  static std::vector<std::string> lines;
  return lines;
}

class Listener : public Component {
 public:
  // Runs inside each call, after it is written down.
  std::function<void(const std::string& event, const Contact&)> inside;
  std::vector<Contact> contacts;

  void onTriggerBegin(const Contact& c) override { note("trigger+", c); }
  void onTriggerEnd(const Contact& c) override { note("trigger-", c); }
  void onCollisionBegin(const Contact& c) override { note("collision+", c); }
  void onCollisionEnd(const Contact& c) override { note("collision-", c); }

 private:
  void note(const std::string& event, const Contact& c) {
    heard().push_back(object().name() + " " + event + " " + c.otherName);
    contacts.push_back(c);
    if (inside) inside(event, c);
  }
};

struct Shape {
  enum Kind { Box, Circle } kind = Box;
  Vec2 size{100.f, 100.f};  // box; a circle's radius is size.x / 2
  static Shape box(float w, float h) { return {Box, {w, h}}; }
  static Shape circle(float radius) { return {Circle, {2 * radius, 2 * radius}}; }
};

class Stage {
 public:
  Stage() { heard().clear(); }
  World world;
  PhysicsWorld& physics = world.service<PhysicsWorld>();

  // One frame of exactly one physics step.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(kFixedStepSeconds);
  }
  std::vector<std::string> take() {
    auto out = heard();
    heard().clear();
    return out;
  }

  // An object at `at` with a collider (and a body of the given type), listening to contacts.
  SceneObject* make(const std::string& name, Vec2 at, Shape shape,
                    std::optional<BodyType> body = std::nullopt, bool trigger = false,
                    SceneObject* parent = nullptr) {
    SceneObject* o = world.createObject(name, parent);
    o->setLocalPosition(at);
    if (body) {
      auto* b = o->addComponent<PhysicsBody>();
      b->bodyType = *body;
      b->gravityScale = 0.f;
    }
    Collider* c;
    if (shape.kind == Shape::Box) {
      auto* box = o->addComponent<BoxCollider>();
      box->size = shape.size;
      c = box;
    } else {
      auto* circle = o->addComponent<CircleCollider>();
      circle->radius = shape.size.x / 2;
      c = circle;
    }
    c->isTrigger = trigger;
    o->addComponent<Listener>();
    return o;
  }
};

}  // namespace engine::physics_test
