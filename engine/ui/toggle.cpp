/*
 * Clicks and code both change the value through setIsOn, which ignores an equal value and updates
 * the graphic before it raises the event, so listeners find the new state already shown.
 */
#include "engine/ui/toggle.h"

namespace engine::ui {

void Toggle::onCreate() {
  Selectable::onCreate();
  showGraphic();
}

void Toggle::onPointerClick(const PointerEventData&) {
  if (!isActiveAndEnabled() || !interactable()) return;
  setIsOn(!isOn_);
}

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  showGraphic();
  onValueChanged.raise(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  showGraphic();
}

void Toggle::showGraphic() {
  if (Graphic* g = graphic.get()) {
    Color t = g->tint();
    t.a = isOn_ ? 1.f : 0.f;
    g->setTint(t);
  }
}

}  // namespace engine::ui
