#pragma once
// Selectable: the shared part of button and toggle: interactable, the target graphic, and the
// colour-tint transition (normal, pressed while held over it, disabled when not interactable).
// A subclass that overrides the pointer handlers without calling these replaces the visuals.

#include "engine/scene/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"

namespace engine::ui {

enum class Transition { None, ColorTint };

class Selectable : public Component, public PointerHandler {
 public:
  Ref<Graphic> targetGraphic;  // none: the graphic on this object, found when created
  Transition transition = Transition::ColorTint;
  Color normalColor{1.f, 1.f, 1.f, 1.f};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1.f};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  bool isPressed() const { return pressed_ && pointerInside_; }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

  void onPointerDown(const PointerEventData& e) override;
  void onPointerUp(const PointerEventData& e) override;
  void onPointerEnter(const PointerEventData& e) override;
  void onPointerExit(const PointerEventData& e) override;

 protected:
  void applyTint();

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  bool pointerInside_ = false;
};

}  // namespace engine::ui
