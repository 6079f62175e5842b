#pragma once
// DrawGroup: everything drawn under this object sorts as one group at the group's sorting
// order, in hierarchy order inside (the UI canvas is one). The nearest group above a drawable
// is the one it belongs to.

#include "engine/scene/component.h"

namespace engine {

class DrawGroup : public Component {
 public:
  int sortingOrder = 0;
};

}  // namespace engine
