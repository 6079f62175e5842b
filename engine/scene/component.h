#pragma once
// Component: behaviour attached to a scene object. The engine calls it at fixed points:
//   onCreate      once, synchronously, the first time its object is active in the hierarchy
//                 (or inside addComponent on an active object), even when disabled;
//   onEnable / onDisable   on each change of (enabled && active in the hierarchy);
//   onStart       once, at the start of the frame's update phase, before any per-frame,
//                 late or fixed-step call (a contact of the first physics steps after the
//                 component came may reach it before: contacts are never held back);
//   onUpdate / onLateUpdate / onFixedUpdate   in the frame phases of World::frame;
//   onDestroy     at the destroy call, after onDisable.
// Within a phase components run by executionOrder() (lower first), then in creation order.

#include <cstdint>
#include <string>
#include <typeinfo>

#include "engine/scene/ref.h"

namespace engine {

class SceneObject;
class World;
struct Contact;  // engine/physics

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& object() const { return *object_; }
  World& world() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled, created and on an object active in the hierarchy: what gets per-frame calls.
  bool isActiveAndEnabled() const { return enabledCalled_; }
  bool destroyed() const { return dead_; }
  bool created() const { return created_; }

  // A type may run before (negative) or after (positive) the others in every phase.
  virtual int executionOrder() const { return 0; }
  // The class name the content loader and inspection know this type by.
  virtual std::string typeName() const;
  // Gives a type the name typeName() answers (the content registry names every type it knows;
  // an unnamed type answers its demangled C++ name).
  static void nameType(const std::type_info& type, std::string name);

  // Called by the engine only.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onFixedUpdate() {}
  virtual void onDestroy() {}
  virtual void onTriggerBegin(const Contact&) {}
  virtual void onTriggerEnd(const Contact&) {}
  virtual void onCollisionBegin(const Contact&) {}
  virtual void onCollisionEnd(const Contact&) {}

  // Frame-stepped tasks running on this component (kept by engine/task).
  uint32_t runningTaskCount = 0;

 private:
  friend class SceneObject;
  friend class World;

  SceneObject* object_ = nullptr;  // the owner; valid for the component's whole life
  uint64_t sequence_ = 0;          // creation order
  int order_ = 0;                  // executionOrder() cached when attached
  bool enabled_ = true;
  bool created_ = false;
  bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
  bool started_ = false;
  bool dead_ = false;
  bool listed_ = false;
};

}  // namespace engine
