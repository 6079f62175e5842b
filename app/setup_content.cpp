#include "app/platform.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/net/http.h"

#ifndef RUMO_PACKS_DIR
#define RUMO_PACKS_DIR "content/packs"
#endif

namespace app {

// The scenes come from the built resources; the packs from the content server, which by
// default is the build's own packs folder, so a download takes the real path with no server.
std::string setupContent(engine::World& world, const Options& options) {
  auto& content = world.service<engine::Content>();
  std::string url = options.contentUrl;
  if (url.empty()) {
    url = std::string("file://") + RUMO_PACKS_DIR + "/";
    world.service<engine::Http>().setFileBase(url);
  }
  content.setServerUrl(url);

  engine::Pack& resources = content.resources();
  const auto& settings = resources.settings();
  if (settings.contains("firstScene") && settings["firstScene"].is_string()) {
    std::string first = settings["firstScene"].get<std::string>();
    if (resources.hasScene(first)) return first;
    engine::log("the resources name the first scene " + first + " but hold no such scene");
  }
  // Until the resources carry a first scene: a small scene that shows the loop runs.
  world.registerScene("Demo", [](engine::World& w) { w.createObject("Demo"); });
  return "Demo";
}

}  // namespace app
