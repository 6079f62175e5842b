/*
 * Turns pointer events and the interactable flag into a tint on the target graphic: the handlers
 * record state, then applyTint() works the tint out anew.
 */
#include "engine/ui/selectable.h"

#include "engine/scene/scene_object.h"

namespace engine::ui {

void Selectable::onCreate() {
  if (!targetGraphic) targetGraphic = object().getComponent<Graphic>();
  applyTint();
}

void Selectable::onEnable() {
  applyTint();
}

// A disabled component hears no up or exit, so the press is dropped here; otherwise it would still
// show after enabling.
void Selectable::onDisable() {
  pressed_ = pointerInside_ = false;
  if (Graphic* g = targetGraphic.get(); g && transition == Transition::ColorTint)
    g->setTint(normalColor);
}

void Selectable::setInteractable(bool on) {
  interactable_ = on;
  applyTint();
}

void Selectable::applyTint() {
  Graphic* g = targetGraphic.get();
  if (!g || transition != Transition::ColorTint) return;
  // Disabled wins over pressed, and a held press shows only while the pointer is inside.
  g->setTint(!interactable_ ? disabledColor : isPressed() ? pressedColor : normalColor);
}

void Selectable::onPointerDown(const PointerEventData&) {
  pressed_ = true;
  pointerInside_ = true;
  applyTint();
}

void Selectable::onPointerUp(const PointerEventData&) {
  pressed_ = false;
  applyTint();
}

void Selectable::onPointerEnter(const PointerEventData&) {
  pointerInside_ = true;
  applyTint();
}

void Selectable::onPointerExit(const PointerEventData&) {
  pointerInside_ = false;
  applyTint();
}

}  // namespace engine::ui
