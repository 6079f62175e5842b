/*
 * Draws the uvRect part of the texture over the whole rectangle, or nothing without a
 * RectTransform.
 */
#include "engine/ui/raw_image.h"

namespace engine::ui {

void RawImage::setNativeSize() {
  if (texture) rectTransform().setSize(texture->size());
}

void RawImage::draw(DrawList& list) {
  const RectTransform* rt = rectTransformIfAny();
  if (!rt) return;
  list.addQuad(texture.get(), quad(rt->rect(), uvRect), drawnColor(), 0);
}

}  // namespace engine::ui
