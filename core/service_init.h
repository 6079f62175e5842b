#pragma once
// How the app's long-lived services (Util, SoundManager, ...) are reached: the living instance;
// else the first one the loaded scenes carry, adopted; else a new object named after the class,
// kept across scene loads. Either way the instance is initialised exactly once, and its
// initialisation only adds what is missing, so values a scene author set on an adopted
// instance stay as they were.

#include "engine/log/log.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"

class ServiceInit {
 public:
  virtual ~ServiceInit() = default;

  // The class's own set-up; it may be called again by its users, as the original allows.
  virtual void init() = 0;
  void initOnce() {
    if (initialised_) return;
    initialised_ = true;
    init();
  }
  bool initialised() const { return initialised_; }

  template <class T>
  static T& instance(engine::Ref<T>& slot, const char* objectName) {
    if (T* alive = slot.get()) return *alive;
    engine::World& world = engine::World::current();
    if (T* found = world.findFirstOfType<T>()) {
      // Adopted from a scene: not kept across loads, so the next scene's lookup starts over.
      slot = found;
      found->initOnce();
      return *found;
    }
    engine::SceneObject* object = world.createObject(objectName);
    T* made = object->addComponent<T>();
    slot = made;
    made->initOnce();
    world.keepAcrossLoads(object);
    return *made;
  }

 private:
  bool initialised_ = false;
};
