#pragma once
// Button: raises its click when a press that began on it is released over it while it is
// interactable. A non-interactable button still hears the pointer but never clicks. The
// content's click bindings run first, then the run-time listeners of onClick.

#include <vector>

#include "engine/event/event.h"
#include "engine/ui/click_binding.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Button : public Selectable, public ClickHandler {
 public:
  Event<> onClick;                          // run-time listeners: add, remove, removeAll
  std::vector<ClickBinding> clickBindings;  // from content; removeAll leaves them

  std::string typeName() const override { return "Button"; }
  void onPointerClick(const PointerEventData& e) override;
  // What a click does (the bindings, then the listeners), without the interactable check.
  void press();
};

}  // namespace engine::ui
