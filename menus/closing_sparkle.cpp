#include "menus/closing_sparkle.h"

BlingBling* ClosingSparkle::play(engine::SceneObject* stepObj) {
  if (!stepObj) return nullptr;
  engine::SceneObject* bling = stepObj->addChild("bling");
  auto* sparkle = bling->addComponent<BlingBling>();
  sparkle->playBlingBling(kCentre, kSize, kType, kSortingOrder, kScale, 0.f, 1.f);
  return sparkle;
}
