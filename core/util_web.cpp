// Util's calls on the host activity and its web pictures.
#include "core/android_manager.h"
#include "core/util.h"
#include "core/web_texture_cache.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/task/task.h"

namespace {

// Taken from the current world, so this helper needs no Util object.
engine::Host& host() {
  return engine::World::current().service<engine::Host>();
}

}  // namespace

// --- the host activity ----------------------------------------------------------------------

void Util::setAndroid() {
  // The class comes first, because the activity is read from its static field.
  myCls = host().findClass(engine::DesktopHost::kPlayerActivityClass);
  myObj = host().getStaticObject(myCls, "currentActivity");
}

engine::HostObject Util::getAndroidObj() {
  // If either is missing, both are fetched anew; otherwise the activity bound earlier is used
  // again.
  if (!myCls || !myObj) setAndroid();
  return myObj;
}

int Util::dpToPx(int dp) {
  return host().callInt(getAndroidObj(), "dpToPx", {dp});
}

void Util::goPlayStore(const std::string& link, bool isUpdate) {
  host().call(getAndroidObj(), "goPlayStore", {link, isUpdate});
}

void Util::goMoreApps() {
  host().call(getAndroidObj(), "goMoreApps");
}

void Util::sendMail() {
  host().call(getAndroidObj(), "sendMail");
}

std::string Util::getAppVersion() {
  std::string version = host().callString(getAndroidObj(), "getVersion");
  // Only the logged text is sanitised; the caller gets the version as the host gave it.
  engine::log("ret === " + engine::sanitizeLogText(version));
  return version;
}

void Util::showWebView(WebViewType type) {
  // An enum can carry a number outside its names through a cast. The range test relies on the
  // values running from 0 to 2 without gaps.
  const int value = static_cast<int>(type);
  if (value < static_cast<int>(WebViewType::BOARD) || value > static_cast<int>(WebViewType::PARENT))
    return;
  host().call(getAndroidObj(), "showWebView", {value});
}

bool Util::isWifiConnected() {
  return AndroidManager::GetInstance().IsWifiConnected();
}

// --- web pictures ---------------------------------------------------------------------------

void Util::DownloadTexture(const std::string& url, TextureCallback callback) {
  if (url.empty()) {
    // Answers during the call itself, before DownloadTexture returns, and starts no task.
    if (callback) callback(nullptr);
    return;
  }
  WebTextureCache& cache = WebTextureCache::Instance();
  engine::startTask(this,
                    cache.CGetTexture(url,
                                      [callback = std::move(callback)](
                                          bool, std::shared_ptr<engine::Texture> texture) {
                                        // The success flag is ignored: the callback judges by
                                        // whether it received a texture.
                                        if (callback) callback(std::move(texture));
                                      }),
                    "DownloadTexture");
}

void Util::DownloadSprite(const std::string& url, SpriteCallback callback) {
  // The texture only signals that the download has ended; the sprite is asked from the cache by
  // address. Both captures are copies or moved values, since the callback may run after this call
  // has returned.
  DownloadTexture(url, [url, callback = std::move(callback)](std::shared_ptr<engine::Texture>) {
    WebTextureCache::Instance().GetSprite(url, callback);
  });
}
