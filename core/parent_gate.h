#pragma once
// The parental gate before an outside link: hold the button of the named colour for two
// seconds to pass; the box's close button, or the wrong colour, keeps the child out.

#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"

class ParentGate : public engine::Component {
 public:
  class ParentGateEvent : public engine::Event<bool> {};

  static constexpr float kHoldSeconds = 2.f;
  static constexpr float kTouchRadius = 50.f;  // design units around a colour button
  static constexpr float kPressedScale = 1.1f;

  std::string typeName() const override { return "ParentGate"; }

  void close();

  void onCreate() override;
  void onLateUpdate() override;

  ParentGateEvent parentGateEvent;
  std::string selectedColor;
  std::vector<std::string> _colors;
  std::string _correctColor;
  engine::Ref<engine::SceneObject> _buttonObj;
  engine::Ref<engine::SceneObject> _progressObj;
  bool _isBeginTouch = false;

 private:
  void touchBegan();
  void touchEnded();
  void passed();
  class MyProgress* bar() const;
};
