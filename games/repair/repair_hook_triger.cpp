/*
 * Registers the item component and, on a contact from a solid claw tip, passes the tip's side on
 * to the bound claw game.
 */
#include "games/repair/repair_hook_triger.h"

#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "games/repair/claw_game.h"

RUMO_COMPONENT(Repair_Hook_Triger) {
  type.field("gameRepairVelta", &Repair_Hook_Triger::gameRepairVelta);
}

void Repair_Hook_Triger::onCollisionBegin(const engine::Contact& contact) {
  engine::Component* owner = gameRepairVelta.get();
  if (!owner) return;
  engine::Collider* tip = contact.other.get();
  if (!tip || contact.otherName != kTipName || tip->isTrigger) return;
  auto* game = dynamic_cast<ClawGame*>(owner);
  if (!game) {
    engine::log("Repair_Hook_Triger: gameRepairVelta is not the claw game");
    return;
  }
  // Set before the call, so a game that makes the tip solid within hookCollision is not overruled.
  tip->isTrigger = true;
  game->hookCollision(contact.otherGrandparentName == kLeftSide);
}
