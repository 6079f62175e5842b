#pragma once
// The button used everywhere: it grows while held, sounds when released over it, listens to
// one finger only, and tells the touch loops of games and menus (Util::isButtonPressed) to
// keep away while it is held.

#include <string>

#include "engine/math/math.h"
#include "engine/ui/button.h"

class MyButton : public engine::ui::Button {
 public:
  enum class ClickSound { DEFAULT = 0, NONE = 1 };
  static constexpr const char* kClickSoundPath = "Sound/btn_1";

  std::string typeName() const override { return "MyButton"; }

  void setPressedScale(float scale) { pressedScale = scale; }

  void onCreate() override;
  void onDisable() override;
  void onDestroy() override;
  void onPointerDown(const engine::ui::PointerEventData& e) override;
  void onPointerUp(const engine::ui::PointerEventData& e) override;
  void onPointerEnter(const engine::ui::PointerEventData& e) override;
  void onPointerExit(const engine::ui::PointerEventData& e) override;

  engine::Vec2 _originScale{1.f, 1.f};
  bool _isDown = false;
  bool _isExit = true;
  float pressedScale = 1.1f;
  ClickSound clickSound = ClickSound::DEFAULT;

 private:
  void scaleTarget(float factor);
  // A held button that goes away must not leave the touch loops blocked.
  void release();
};
