#include "app/platform.h"

namespace app {

bool setupScreen(engine::World&, const Options&, bool, engine::testing::ScriptPlayer*) {
  return false;  // no renderer yet: always headless
}

bool windowFrame(engine::World&) { return false; }

}  // namespace app
