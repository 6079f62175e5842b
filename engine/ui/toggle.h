#pragma once
// Toggle: a switch; a click flips isOn. onValueChanged is raised only when the value changes.
// Its graphic (the check mark) shows while it is on.

#include "engine/event/event.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Toggle : public Selectable, public ClickHandler {
 public:
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  std::string typeName() const override { return "Toggle"; }
  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);

  void onCreate() override;
  void onPointerClick(const PointerEventData& e) override;

 private:
  void showGraphic();
  bool isOn_ = true;
};

}  // namespace engine::ui
