#pragma once
// Anything with a colour and alpha that a tween may fade: sprite renderers, UI graphics and
// whole skeletons implement it, so the tween module needs none of their headers.

#include "engine/math/math.h"

namespace engine {

class Colored {
 public:
  virtual ~Colored() = default;
  virtual Color tweenColor() const = 0;
  virtual void setTweenColor(Color c) = 0;
};

}  // namespace engine
