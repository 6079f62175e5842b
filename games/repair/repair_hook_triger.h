#pragma once
// An item in the claw machine: when a claw tip touches it, it tells the claw game which side of
// the claw that was. Each tip reports once per catch: the report turns the tip into a trigger,
// so it passes through the item from then on, until the game makes it solid again.

#include <string>

#include "engine/physics/contact.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class Repair_Hook_Triger : public engine::Component {
 public:
  static constexpr const char* kTipName = "bottom";  // the lower tip of each claw side
  static constexpr const char* kLeftSide = "Left";   // the tip's grandparent on the left

  std::string typeName() const override { return "Repair_Hook_Triger"; }

  void onCollisionBegin(const engine::Contact& contact) override;

  // GameRepairVelta, set by the game when it binds the claw scene; it implements ClawGame.
  engine::Ref<engine::Component> gameRepairVelta;
};
