#include "engine/ui/button.h"

#include "engine/scene/world.h"
#include "engine/ui/event_system.h"

namespace engine::ui {

void Button::onPointerClick(const PointerEventData&) {
  if (!isActiveAndEnabled() || !interactable()) return;
  press();
}

void Button::press() {
  // A binding may destroy the button (its memory lasts the frame) or change the list.
  auto bindings = clickBindings;
  EventSystem& events = world().service<EventSystem>();
  for (const auto& binding : bindings) events.invoke(binding);
  onClick.raise();
}

}  // namespace engine::ui
