#pragma once
// ClickBinding: a button's click bound in content to a method of a component by name, with an
// optional int or text argument ("goGame" with 3). The UI keeps the bindings of its buttons and
// calls them through clickInvoker(); the content registry installs the invoker, so the UI needs
// no link to the content module. Header only on purpose.

#include <functional>
#include <string>

#include "engine/scene/ref.h"

namespace engine {

class SceneObject;

struct ClickBinding {
  enum class Arg : unsigned char { None, Int, Text };

  Ref<SceneObject> target;  // the object whose component is called
  std::string component;    // registered type name; empty: the first component with the method
  std::string method;
  Arg arg = Arg::None;
  int intArg = 0;
  std::string textArg;
};

// Calls one binding; false (and a log line) when the target is gone or has no such method.
using ClickInvoker = std::function<bool(const ClickBinding&)>;

inline ClickInvoker& clickInvoker() {
  static ClickInvoker invoker;
  return invoker;
}

inline bool invokeClickBinding(const ClickBinding& binding) {
  const ClickInvoker& invoker = clickInvoker();
  return invoker ? invoker(binding) : false;
}

}  // namespace engine
