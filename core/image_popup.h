#pragma once
// A popup that a template can carry: its confirm button widens to fit its text.

#include <functional>
#include <string>

#include "core/my_button.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/text.h"

class ImagePopup : public engine::Component {
 public:
  static constexpr float kButtonPadding = 80.f;  // design units beside the text

  std::string typeName() const override { return "ImagePopup"; }

  void ResetPadding();
  void DestroyPopup();

  void onCreate() override { ResetPadding(); }
  void onUpdate() override { ResetPadding(); }

  engine::Ref<MyButton> confirmButton;
  engine::Ref<engine::ui::Text> confirmText;
  std::function<void()> onDestroyed;
};
