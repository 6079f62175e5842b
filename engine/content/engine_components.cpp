// The engine's own component types, registered with content under their class names.

#include "engine/content/component_registry.h"

namespace engine {

void registerEngineComponents(ComponentRegistry&) {}

}  // namespace engine
