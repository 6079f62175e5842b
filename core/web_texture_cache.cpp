/*
 * Answers requests for pictures by address from textureCacheDict, and downloads what is missing.
 * CGetTexture does the work: it looks in the cache, joins or starts an entry in requestCacheDict,
 * waits, and lets settle() turn the finished download into a stored texture. GetTexture starts
 * that task on the cache itself, and GetSprite wraps its answer. Waiting requests meet only
 * through the two maps, so each looks again after every suspension.
 */
#include "core/web_texture_cache.h"

#include "core/android_manager.h"
#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

engine::Ref<WebTextureCache> WebTextureCache::instance;

namespace {

// Runs during static initialisation, since a namespace-scope initializer is the place to register
// the hook without a call from elsewhere. The returned value serves only to give the constant
// something to hold.
const bool kResetsRegistered = [] {
  engine::AppContext::onReset([] { WebTextureCache::instance.reset(); });
  return true;
}();

}  // namespace

RUMO_COMPONENT(WebTextureCache) {}

WebTextureCache& WebTextureCache::Instance() {
  return ServiceInit::instance<WebTextureCache>(instance, "WebTextureCache");
}

void WebTextureCache::onCreate() {
  // Wherever it was made, the cache lives for the process.
  world().keepAcrossLoads(&object());
}

std::shared_ptr<engine::Texture> WebTextureCache::cached(const std::string& url) const {
  auto it = textureCacheDict.find(url);
  return it == textureCacheDict.end() ? nullptr : it->second;
}

void WebTextureCache::settle(const std::string& url,
                             const std::shared_ptr<PendingPicture>& pending) {
  auto it = requestCacheDict.find(url);
  // Each waiter calls this, and the first one to resume does the work. Comparing the pointer, not
  // just the address, keeps a late waiter on a failed download from erasing a newer download of
  // the same address.
  if (it == requestCacheDict.end() || it->second != pending) return;  // settled by another
  // Erased before the outcome is examined, so both failure returns below also leave the address
  // free for a new attempt. The request stays readable because the caller still holds `pending`.
  requestCacheDict.erase(it);
  const engine::HttpRequest& request = pending->request;
  if (!request.ok()) {
    engine::log(engine::sanitizeLogText(url) + " : " +
                engine::sanitizeLogText(request.errorText()));
    return;
  }
  std::shared_ptr<engine::Texture> texture;
  if (request.picture()) texture = engine::Texture::fromImage(*request.picture());
  if (!texture) {
    engine::log(engine::sanitizeLogText(url) + " : not a picture");
    return;
  }
  texture->setName(url);
  textureCacheDict[url] = std::move(texture);
}

engine::Task WebTextureCache::CGetTexture(std::string url, TextureCallback callback) {
  // The cache can go away while the task is suspended, so `self` is tested after each wait before
  // a member is touched.
  engine::Ref<WebTextureCache> self(this);
  bool usedCache = true;
  if (!url.empty() && !cached(url)) {
    usedCache = false;
    co_await engine::nextFrame();
    // Another request may have stored the picture during that frame. The answer then comes from
    // the cache, yet usedCache stays false because this caller did wait.
    if (self && !cached(url)) {
      if (!AndroidManager::isWebLink(url)) {
        engine::log(engine::sanitizeLogText(url) + " : only http and https addresses are fetched");
      } else {
        std::shared_ptr<PendingPicture> pending;
        if (auto it = requestCacheDict.find(url); it != requestCacheDict.end()) {
          pending = it->second;
        } else {
          pending = std::make_shared<PendingPicture>();
          pending->request = world().service<engine::Http>().getPicture(url, pictureOptions);
          requestCacheDict[url] = pending;
        }
        // The local keeps the download alive; the wait only looks at it (a capture that owns
        // something inside a co_await operand is not safe with every compiler).
        const engine::HttpRequest& request = pending->request;
        co_await engine::until([&request] { return request.done(); });
        if (self) settle(url, pending);
      }
    }
  }
  // Reads the map instead of a result from settle(), so the waiter that settled and those that
  // came after it get the same pointer. A failed download, or a cache that is gone, gives null and
  // the callback still runs.
  std::shared_ptr<engine::Texture> texture = self && !url.empty() ? cached(url) : nullptr;
  if (callback) callback(usedCache, std::move(texture));
}

void WebTextureCache::GetTexture(const std::string& url, TextureCallback callback) {
  engine::startTask(this, CGetTexture(url, std::move(callback)), "CGetTexture");
}

void WebTextureCache::GetSprite(const std::string& url, SpriteCallback callback) {
  GetTexture(url, [callback = std::move(callback)](bool, std::shared_ptr<engine::Texture> t) {
    std::shared_ptr<engine::Sprite> sprite;
    if (t) sprite = engine::Sprite::whole(std::move(t), {0.5f, 0.5f});
    if (callback) callback(std::move(sprite));
  });
}
