/*
 * Turns the physics contacts of vehicles, stars and items into calls on the run. A trigger is
 * routed by the object's own name to the star or the item handler, while a vehicle's collision
 * with the ground ends its jump. Ground contact takes away the body of a star or item, which ends
 * its fall; contact with the vehicle spends it. A star is counted when its short flight ends, an
 * item acts at the touch itself. Contacts are ignored until runGame is set.
 */
#include "games/repair/repair_run_collider.h"

#include <algorithm>

#include "core/my_skeleton.h"
#include "engine/content/component_registry.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/tweens.h"
#include "games/repair/repair_run.h"

RUMO_COMPONENT(Repair_Run_Collider) {}

void Repair_Run_Collider::onCollisionBegin(const engine::Contact& contact) {
  Repair_Run* run = runGame.get();
  engine::SceneObject* holder = object().parent();
  if (!run || !holder) return;
  // The holder is "Car_jump" from the top of a jump until its landing.
  if (contains(holder->name(), "jump") && contact.otherName == kGroundName) run->endJump();
}

void Repair_Run_Collider::onTriggerBegin(const engine::Contact& contact) {
  if (!runGame) return;
  const std::string& name = object().name();
  if (contains(name, "star"))
    starTriger(contact);
  else if (contains(name, "item"))
    itemTriger(contact);
}

void Repair_Run_Collider::starTriger(const engine::Contact& col) {
  Repair_Run* run = runGame.get();
  engine::SceneObject& star = object();
  if (contains(col.otherName, kGroundName)) {
    // The falling star has reached the ground: it rests there, a little above.
    if (auto* body = star.getComponent<engine::PhysicsBody>()) world().destroy(body);
    star.setLocalRotationZ(0.f);
    if (auto* circle = star.getComponent<engine::CircleCollider>()) circle->radius = kLandedRadius;
    if (auto* renderer = star.getComponent<engine::SpriteRenderer>()) renderer->setEnabled(true);
    engine::Vec3 at = star.localPosition();
    // The name decides the resting height: a star that lands at y 40 rests at 70, or at 270 when
    // its name contains "up".
    at.y += contains(star.name(), "up") ? kUpStarRise : kStarRise;
    star.setLocalPosition(at);
  }
  if (!contains(col.otherParentName, "Car")) return;
  // A vehicle touched it: it flies into the vehicle, counts once and goes.
  engine::SceneObject* car = run->getCarObj();
  if (!car || !car->parent()) return;
  // A boost's pull may still be moving the star and would compete with the flight for its
  // position. The kill has to precede the new sequence, which targets the star too.
  engine::killTweens(&star);
  // Without its circle the star cannot be touched a second time, and pullStars() passes over it.
  if (auto* circle = star.getComponent<engine::CircleCollider>()) world().destroy(circle);
  // Under the vehicle's parent both local positions share one space, so the jump can aim at the
  // vehicle's position as it is at the touch.
  star.setParent(car->parent(), true);
  engine::Ref<engine::SceneObject> self(&star);
  engine::Ref<Repair_Run> owner(run);
  engine::Sequence& fly = engine::sequence();
  fly.append(engine::jumpTo(&star, car->localPosition().xy(), kStarJumpPower, 1, kStarFlySeconds));
  if (auto* renderer = star.getComponent<engine::SpriteRenderer>())
    fly.join(engine::fadeTo(renderer, 0.f, kStarFlySeconds));
  // Runs 0.2 s later, when the star or the run may be gone, hence the two refs.
  fly.appendCallback([self, owner] {
       Repair_Run* r = owner.get();
       if (!r || !self) return;
       r->setRecord(false);
       auto& list = r->starObjList;
       list.erase(std::remove(list.begin(), list.end(), self), list.end());
       engine::world().destroy(self.get());
     })
      .setTarget(&star)
      .setOwner(run);
}

void Repair_Run_Collider::itemTriger(const engine::Contact& col) {
  Repair_Run* run = runGame.get();
  engine::SceneObject& item = object();
  if (col.otherName == kGroundName) {
    if (auto* body = item.getComponent<engine::PhysicsBody>()) world().destroy(body);
    if (contains(item.name(), "bomb")) item.setLocalRotationZ(0.f);
    return;
  }
  if (!contains(col.otherParentName, "Car")) return;
  const std::string& name = item.name();
  if (contains(name, "bomb"))
    run->setBomb();
  else if (contains(name, "jump"))
    run->setSkyJump();
  else if (contains(name, "boost"))
    run->setBoost();
  // The item stays visible for its exit, so its circle goes off now to keep it from acting twice.
  if (auto* circle = item.getComponent<engine::CircleCollider>()) circle->setEnabled(false);

  engine::Ref<engine::SceneObject> self(&item);
  if (contains(name, "boost")) {
    engine::Sequence& rise = engine::sequence();
    // The fade ends at 0.6 s and the climb at 0.8 s, so the item has vanished before it is
    // destroyed.
    rise.append(
        engine::moveYTo(&item, item.localPosition().y + kBoostItemRise, kBoostItemRiseSeconds));
    if (auto* renderer = item.getComponent<engine::SpriteRenderer>())
      rise.join(engine::fadeTo(renderer, 0.f, kItemFadeSeconds));
    rise.appendCallback([self] {
          if (self) engine::world().destroy(self.get());
        })
        .setTarget(&item);
    return;
  }
  // The bomb and the spring pop and fade, and go when the pop is over.
  auto* skeleton = item.getComponent<engine::SkeletonAnimation>();
  if (!skeleton) {
    // Without a skeleton there is no completion event to wait for.
    world().destroy(&item);
    return;
  }
  skeleton->setToSetupPose();
  skeleton->setAnimation(kItemPopTrack, "2", false);
  item.addComponent<MySkeleton>()->fadeTo(0.f, kItemFadeSeconds);
  // The track test keeps a completion on another track from removing the item early.
  skeleton->onComplete.add(&item, [self](const engine::TrackEvent& e) {
    if (e.track == kItemPopTrack && self) engine::world().destroy(self.get());
  });
}
