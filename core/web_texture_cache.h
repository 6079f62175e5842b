#pragma once
// Pictures fetched by web address and kept in memory for the rest of the process, so that an
// event banner shown again on the next visit of the menu needs no second download. Every caller
// asking for one address gets the same texture; nothing destroys it while the process runs.
//
//   Util::getInstance().DownloadTexture(url, [](std::shared_ptr<engine::Texture> t) { ... });
//
// Concurrent requests for one address share one download. A failed download is remembered
// nowhere: the next request tries again.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/service_init.h"
#include "engine/net/http.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/task/task.h"

class WebTextureCache : public engine::Component, public ServiceInit {
 public:
  using TextureCallback = std::function<void(bool usedCache, std::shared_ptr<engine::Texture>)>;
  using SpriteCallback = std::function<void(std::shared_ptr<engine::Sprite>)>;

  std::string typeName() const override { return "WebTextureCache"; }

  // The living instance; else one in the open scene; else a new object "WebTextureCache" kept
  // across scene loads.
  static WebTextureCache& Instance();
  void init() override {}
  void onCreate() override;

  // A task for the caller to start on an object of its choice. The callback runs exactly once:
  // with usedCache true when the answer came at once (from the cache, or for an empty
  // address), false when it had to wait; with the texture or nothing.
  engine::Task CGetTexture(std::string url, TextureCallback callback);
  // Both run on the cache's own object.
  void GetTexture(const std::string& url, TextureCallback callback);
  // A new sprite over the whole texture, pivot at the centre, for each call.
  void GetSprite(const std::string& url, SpriteCallback callback);

  static engine::Ref<WebTextureCache> instance;
  std::map<std::string, std::shared_ptr<engine::Texture>> textureCacheDict;
  // Downloads under way by address, shared by every request that waits for that address.
  struct PendingPicture {
    engine::HttpRequest request;
  };
  std::map<std::string, std::shared_ptr<PendingPicture>> requestCacheDict;
  // The download limits (a picture's 8 MB and 4096 x 4096; connect 10 s, total 20 s).
  engine::HttpOptions pictureOptions = engine::HttpOptions::picture();

 private:
  std::shared_ptr<engine::Texture> cached(const std::string& url) const;
  // Stores what a finished download brought (once per download) and forgets the download.
  void settle(const std::string& url, const std::shared_ptr<PendingPicture>& pending);
};
