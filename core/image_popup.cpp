/*
 * Fits the confirm button to its text on creation and again on each update, and removes the popup
 * on request after telling its listener.
 */
#include "core/image_popup.h"

#include "engine/content/component_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"

RUMO_COMPONENT(ImagePopup) {
  type.field("confirmButton", &ImagePopup::confirmButton)
      .field("confirmText", &ImagePopup::confirmText)
      .method("ResetPadding", &ImagePopup::ResetPadding)
      .method("DestroyPopup", &ImagePopup::DestroyPopup);
}

void ImagePopup::ResetPadding() {
  MyButton* button = confirmButton.get();
  engine::ui::Text* text = confirmText.get();
  if (!button || !text) return;
  auto* image = button->object().getComponent<engine::ui::Image>();
  if (!image) return;
  auto& rect = image->rectTransform();
  // Only the width changes: a text 120 units wide gives 120 + 80 = 200.
  rect.setSize({text->preferredWidth() + kButtonPadding, rect.size().y});
}

void ImagePopup::DestroyPopup() {
  // The callback runs first, while the popup still exists.
  if (onDestroyed) onDestroyed();
  world().destroy(&object());
}
