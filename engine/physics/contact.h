#pragma once
// Contact: what a component hears when one of its object's colliders begins or ends touching
// another. Delivered after the physics step, never from inside it, so a handler may freely
// move, switch off or destroy anything.

#include <string>

#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"

namespace engine {

class Collider;

enum class BodyType { Dynamic, Kinematic, Static };

struct Contact {
  Ref<Collider> collider;  // this side's collider (an object may carry several)
  Ref<Collider> other;     // none once the other side is destroyed
  Ref<SceneObject> otherObject;
  // The other object's name and those of its parent and grandparent ("" above a root), read
  // when the contact is delivered (or when the other side left, for an end it caused).
  std::string otherName;
  std::string otherParentName;
  std::string otherGrandparentName;
  BodyType otherBodyType = BodyType::Static;  // Static also for a collider without a body
  bool isTrigger = false;                     // the kind: at least one side is a trigger
};

}  // namespace engine
