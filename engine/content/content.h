#pragma once
// Content: the world's service for content packs and the app's own resources.
//
//   auto& content = world.service<engine::Content>();
//   auto request = content.loadPack(dataFolder.pathOf("repairtobbe").value());
//   ...later, in a task: co_await engine::until([&] { return request->done; });
//   if (request->pack) { auto t = content.requestTemplate(request->pack, "GameScene"); ... }
//   auto blind = content.loadTemplate("default/blind");          // resources, by path
//   auto click = content.load<engine::AudioClip>("Sound/btn_1");
//
// Pack loads and template requests are asynchronous in the engine's sense: the request comes
// back at once with done false and completes in phase 0 of a later frame, never inside the
// call that started it. The resources are the build's resources folder, shared by every world
// of the process; their scenes ("Privacy", "MainScene", "GameScene", ...) are what
// World::loadScene opens when no code registered a scene of that name.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/instantiate.h"
#include "engine/content/pack.h"
#include "engine/scene/world.h"

namespace engine {

struct PackRequest {
  bool done = false;
  std::shared_ptr<Pack> pack;  // none on failure
  std::string error;           // why it failed
};

struct TemplateRequest {
  bool done = false;
  TemplateRef result;  // none when absent
  std::string error;
};

class Content : public Service {
 public:
  explicit Content(World& world);
  ~Content() override;

  // --- the app's resources ------------------------------------------------------------------
  // The folder of the built resources for the whole process (default: the build's own).
  static void setResourceFolder(std::string folder);
  static std::string resourceFolder();
  // The resources (loaded on first use; empty, with a log line, when the folder has none).
  Pack& resources();
  // By path; none and a log line when absent.
  template <class T>
  std::shared_ptr<T> load(std::string_view path) {
    return resources().get<T>(path);
  }
  TemplateRef loadTemplate(std::string_view path) { return resources().findTemplate(path); }
  std::shared_ptr<TemplateRequest> loadTemplateAsync(std::string path);

  // --- packs --------------------------------------------------------------------------------
  // A pack file (a downloaded pack in the data folder), known afterwards under `name` (default:
  // the file's own name). A pack of that name loaded before is replaced.
  std::shared_ptr<PackRequest> loadPack(std::string file, std::string name = {});
  std::shared_ptr<PackRequest> loadPackFromBytes(std::string bytes, std::string name);
  std::shared_ptr<TemplateRequest> requestTemplate(std::shared_ptr<Pack> pack, std::string name);
  // A loaded pack by name; none when not loaded.
  std::shared_ptr<Pack> findPack(std::string_view name) const;
  // The pack goes with its templates and assets; live objects keep what they use. False when
  // no pack of that name is loaded.
  bool unloadPack(std::string_view name);

  PackLimits limits;  // for the packs loaded from now on

  // The content server's base address (the app's --content-url); packs are downloaded from
  // its "aos/" folder by name.
  void setServerUrl(std::string url) { serverUrl_ = std::move(url); }
  const std::string& serverUrl() const { return serverUrl_; }

 private:
  struct Pending {
    uint64_t frame;  // completes in a frame after this one
    std::function<void()> complete;
  };
  void poll();
  void applySettings();
  void later(std::function<void()> complete);

  World& world_;
  std::shared_ptr<Pack> resources_;
  std::map<std::string, std::shared_ptr<Pack>, std::less<>> packs_;
  std::vector<Pending> pending_;
  std::string serverUrl_;
};

}  // namespace engine
