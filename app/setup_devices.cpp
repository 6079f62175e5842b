#include "app/platform.h"

namespace app {

void setupDevices(engine::World&, const Options&, bool) {}

}  // namespace app
