#pragma once
// The contacts of the run, on the two drivable vehicles, every star and every item: a vehicle
// lands on the ground, a star or an item lands on it or is met by the vehicle, and the run
// hears of it.

#include <string>

#include "engine/physics/contact.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class Repair_Run;

class Repair_Run_Collider : public engine::Component {
 public:
  static constexpr const char* kGroundName = "physics";  // the objects with ground colliders
  static constexpr float kLandedRadius = 0.5f;           // a resting star's, in its own units
  static constexpr float kStarRise = 30.f;               // above where it landed, piece units
  static constexpr float kUpStarRise = 230.f;            // for a "_up" star, within jump reach
  static constexpr float kStarJumpPower = 150.f;
  static constexpr float kStarFlySeconds = 0.2f;
  static constexpr float kBoostItemRise = 200.f;
  static constexpr float kBoostItemRiseSeconds = 0.8f;
  static constexpr float kItemFadeSeconds = 0.6f;
  static constexpr int kItemPopTrack = 1;

  std::string typeName() const override { return "Repair_Run_Collider"; }

  void onCollisionBegin(const engine::Contact& contact) override;
  void onTriggerBegin(const engine::Contact& contact) override;

  // This object is a star / an item; `col` is the other side of the contact.
  void starTriger(const engine::Contact& col);
  void itemTriger(const engine::Contact& col);

  // Set by the run on its vehicles, stars and items.
  engine::Ref<Repair_Run> runGame;

 private:
  static bool contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
  }
};
