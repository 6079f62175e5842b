#pragma once
// EventSystem: takes the pointer events of the frame from the input, in the input phase
// (before any per-frame call), and sends them to the UI element under each pointer: the
// topmost raycast target, by canvas sorting order, then later siblings and children over
// their parents. A target without a handler still blocks what lies under it. Down, up and
// click go to the nearest object upwards with a handler; enter and exit to every object with
// handlers entered and left. Each pointer id is followed on its own; with multi-touch off the
// input keeps only the first finger.

#include <functional>
#include <map>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"
#include "engine/ui/click_binding.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"

namespace engine::ui {

class EventSystem : public Service {
 public:
  explicit EventSystem(World& world);

  // Runs a content click binding; false when it could not (unknown component or method).
  using ClickInvoker = std::function<bool(const ClickBinding&)>;
  void setClickInvoker(ClickInvoker invoker) { invoker_ = std::move(invoker); }
  bool invoke(const ClickBinding& binding);

  // Off: pointer events reach no UI element.
  bool enabled = true;

  // The topmost raycast target under a screen point; none over no UI.
  Graphic* raycast(Vec2 screen) const;
  // The object that took the down of this pointer while it is held; none otherwise.
  SceneObject* pressedObject(int pointerId) const;

 private:
  struct PointerState {
    std::vector<Ref<SceneObject>> hovered;  // entered, deepest first
    Ref<SceneObject> pressed;               // got the down
    Ref<SceneObject> clickTarget;           // the click handler found at the down
    bool down = false;
  };
  void dispatch();
  void handle(const PointerEvent& e);
  void updateHover(PointerState& state, SceneObject* over, const PointerEventData& data);

  World& world_;
  Input& input_;
  ClickInvoker invoker_;
  std::map<int, PointerState> pointers_;
};

}  // namespace engine::ui
