#include "app/platform.h"

namespace app {

// Until the content pipeline serves the real scenes: a small scene that shows the loop runs.
std::string setupContent(engine::World& world, const Options&) {
  world.registerScene("Demo", [](engine::World& w) { w.createObject("Demo"); });
  return "Demo";
}

}  // namespace app
