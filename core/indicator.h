#pragma once
// A busy spinner that a template can carry: it turns its rectangle steadily.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/rect_transform.h"

class Indicator : public engine::Component {
 public:
  std::string typeName() const override { return "Indicator"; }

  void onStart() override;
  void onUpdate() override;

  engine::Ref<engine::ui::RectTransform> rectComponent;
  float rotateSpeed = 200.f;  // degrees per second
};
