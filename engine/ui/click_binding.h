#pragma once
// A button's click as content states it: a method of a component, named, on a target object,
// with an optional int or text argument. The content module, whose component registry knows
// methods by name, installs the invoker that runs it (EventSystem::setClickInvoker).

#include <string>
#include <variant>

#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"

namespace engine::ui {

struct ClickBinding {
  Ref<SceneObject> target;
  std::string componentType;  // the component's class name on the target
  std::string method;
  std::variant<std::monostate, int, std::string> argument;
};

}  // namespace engine::ui
