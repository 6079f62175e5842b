/*
 * Connects a World to its content: a resource pack cached for the whole process, further packs
 * kept by name, and the hooks through which buttons and scene names reach content. Each loading
 * call returns at once with a shared request object, while its work is queued by later() and run
 * by poll() in the Begin phase of a later frame. That work stores its result or error first and
 * sets done last, so a caller waits for done before reading either.
 */
#include "engine/content/content.h"

#include <sys/stat.h>

#include <fstream>

#include "engine/content/component_registry.h"
#include "engine/content/instantiate.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/event_system.h"

#ifndef RUMO_RESOURCE_DIR
#define RUMO_RESOURCE_DIR "content/resources"
#endif

namespace engine {
namespace {

// Shared by every Content in the process, so worlds using the same folder share one loaded pack.
struct ResourceCache {
  std::string folder = RUMO_RESOURCE_DIR;
  std::shared_ptr<Pack> pack;
};

ResourceCache& resourceCache() {
  static ResourceCache cache;
  return cache;
}

// "packs/a.bin" gives "a.bin"; a path without a slash comes back whole.
std::string fileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The whole file, bounded by the largest pack the loader takes.
std::optional<std::string> readFile(const std::string& path, size_t maxBytes, std::string& error) {
  // Checked before opening, so a directory or other special file is refused and the size is known
  // before any memory is taken. A file of exactly maxBytes still passes.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "no pack file " + path;
    return std::nullopt;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    error = "the pack file " + path + " is larger than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  // A failed open also ends here, since reading from a failed stream fails. So does a file that
  // became shorter after its size was taken, because read() must deliver the full count.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    error = "cannot read the pack file " + path;
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

Content::Content(World& world) : world_(world) {
  world.addPhaseHook(Phase::Begin, [this] { poll(); });
  // Buttons built from content call their bound methods by name through the registry.
  world.service<ui::EventSystem>().setClickInvoker(
      [](const ui::ClickBinding& b) { return ComponentRegistry::instance().invoke(b); });
  applySettings();
  // An empty builder tells the world that the resources have no such scene. Otherwise the builder
  // keeps only the name and looks the scene up again when it runs, so it holds no template in
  // between.
  world.setSceneResolver([this](const std::string& name) -> World::SceneBuilder {
    if (!resources().hasScene(name)) return {};
    return [this, name](World& w) {
      if (TemplateRef scene = resources().findScene(name)) instantiateScene(*scene, w);
    };
  });
}

Content::~Content() = default;

// The project's physics settings from the resources: "gravity": [x, y] in du/s^2 and
// "layerCollisions": [[layerA, layerB, collide], ...].
void Content::applySettings() {
  const auto& settings = resources().settings();
  if (!settings.is_object()) return;
  // The physics service is asked for only when a setting concerns it.
  bool physics = settings.contains("gravity") || settings.contains("layerCollisions");
  if (!physics) return;
  auto& world = world_.service<PhysicsWorld>();
  if (auto g = settings.find("gravity"); g != settings.end()) {
    if (g->is_array() && g->size() == 2 && (*g)[0].is_number() && (*g)[1].is_number()) {
      world.setGravity({(*g)[0].get<float>(), (*g)[1].get<float>()});
    } else {
      log("resources: \"gravity\" must be [x, y]");
    }
  }
  if (auto pairs = settings.find("layerCollisions"); pairs != settings.end() && pairs->is_array()) {
    for (const auto& p : *pairs) {
      // The tests run left to right: the types are checked before get() converts anything, and
      // both layers must lie in 0 to kLayerCount - 1. A bad entry is logged and skipped while the
      // remaining ones still apply.
      bool ok = p.is_array() && p.size() == 3 && p[0].is_number_integer() &&
                p[1].is_number_integer() && p[2].is_boolean() && p[0].get<int>() >= 0 &&
                p[0].get<int>() < kLayerCount && p[1].get<int>() >= 0 &&
                p[1].get<int>() < kLayerCount;
      if (!ok) {
        log("resources: each of \"layerCollisions\" is [layer, layer, true or false]");
        continue;
      }
      world.setLayersCollide(p[0].get<int>(), p[1].get<int>(), p[2].get<bool>());
    }
  }
}

void Content::setResourceFolder(std::string folder) {
  auto& cache = resourceCache();
  // Setting the same folder again keeps the loaded pack. A different one only drops the cache's
  // hold on it, and the next resources() call loads the new folder. Physics settings are applied
  // in the constructor alone, so an existing world keeps those it has.
  if (cache.folder == folder) return;
  cache.folder = std::move(folder);
  cache.pack.reset();
}

std::string Content::resourceFolder() {
  return resourceCache().folder;
}

Pack& Content::resources() {
  auto& cache = resourceCache();
  if (!cache.pack) {
    auto result = Pack::fromFolder(cache.folder, "resources");
    if (!result) {
      log("resources: " + result.error + "; going on without them");
      // The empty pack is cached like a loaded one, so a folder that fails is reported once and
      // not tried again until the folder changes.
      result = Pack::empty("resources");
    }
    cache.pack = result.pack;
  }
  resources_ = cache.pack;  // held while this world lives, should the folder change
  return *resources_;
}

std::shared_ptr<TemplateRequest> Content::loadTemplateAsync(std::string path) {
  auto request = std::make_shared<TemplateRequest>();
  // The lookup happens on completion, so it uses whichever resource folder is set by then, not the
  // one at the time of the call.
  later([this, request, path = std::move(path)] {
    request->result = resources().findTemplate(path);
    if (!request->result) request->error = "the resources have no template at " + path;
    request->done = true;
  });
  return request;
}

// Reading and unpacking both happen inside poll(), on the frame that completes the request, so a
// large file lengthens that frame. The limits are also read then, through this.
std::shared_ptr<PackRequest> Content::loadPack(std::string file, std::string name) {
  if (name.empty()) name = fileName(file);
  auto request = std::make_shared<PackRequest>();
  later([this, request, file = std::move(file), name = std::move(name)] {
    std::string error;
    auto bytes = readFile(file, limits.maxArchiveBytes, error);
    PackLoadResult result;
    if (bytes) {
      result = Pack::fromArchive(std::move(*bytes), name, limits);
    } else {
      result.error = "pack " + name + ": " + error;
    }
    if (result) {
      // The old pack of this name is unloaded only once the new one has loaded, so a failed load
      // leaves it in place and usable.
      if (auto old = packs_.find(name); old != packs_.end()) old->second->unload();
      packs_[name] = result.pack;
      request->pack = result.pack;
    } else {
      log(result.error);
      request->error = result.error;
    }
    request->done = true;
  });
  return request;
}

std::shared_ptr<PackRequest> Content::loadPackFromBytes(std::string bytes, std::string name) {
  auto request = std::make_shared<PackRequest>();
  // The captures of a non-mutable lambda are const, so a captured string could only be copied into
  // fromArchive. Through the shared pointer the bytes can be moved out, which is fine because a
  // completion runs once.
  auto shared = std::make_shared<std::string>(std::move(bytes));
  later([this, request, shared, name = std::move(name)] {
    auto result = Pack::fromArchive(std::move(*shared), name, limits);
    if (result) {
      if (auto old = packs_.find(name); old != packs_.end()) old->second->unload();
      packs_[name] = result.pack;
      request->pack = result.pack;
    } else {
      log(result.error);
      request->error = result.error;
    }
    request->done = true;
  });
  return request;
}

std::shared_ptr<TemplateRequest> Content::requestTemplate(std::shared_ptr<Pack> pack,
                                                          std::string name) {
  auto request = std::make_shared<TemplateRequest>();
  // The request shares ownership of the pack until it completes, so the pack object outlives an
  // unloadPack() in between. A null pack is reported through the request's error.
  later([request, pack = std::move(pack), name = std::move(name)] {
    if (!pack) {
      request->error = "no pack to take the template " + name + " from";
    } else {
      request->result = pack->findTemplate(name);
      if (!request->result) request->error = pack->name() + " has no template " + name;
    }
    request->done = true;
  });
  return request;
}

std::shared_ptr<Pack> Content::findPack(std::string_view name) const {
  auto it = packs_.find(name);
  return it == packs_.end() ? nullptr : it->second;
}

bool Content::unloadPack(std::string_view name) {
  auto it = packs_.find(name);
  if (it == packs_.end()) return false;
  // Unloading comes before the erase, which invalidates the iterator. Others may still share the
  // Pack object, so erasing the entry alone would not unload it.
  it->second->unload();
  packs_.erase(it);
  return true;
}

void Content::later(std::function<void()> complete) {
  // The frame stamp is what makes poll() wait: work queued in frame 10 runs at the first poll that
  // sees frame 11 or later, even if frame 10 has not polled yet.
  pending_.push_back({world_.time().frameCount(), std::move(complete)});
}

void Content::poll() {
  if (pending_.empty()) return;
  uint64_t now = world_.time().frameCount();
  // A completion may start further requests: those wait for the next frame.
  std::vector<Pending> due;
  // Due entries are moved out before any of them runs, because a completion may call later(), and
  // growing pending_ would invalidate this iterator. Both lists keep the order in which requests
  // were made.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->frame < now) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& p : due) p.complete();
}

}  // namespace engine
