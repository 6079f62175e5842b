// The download of a game's content packs from the content server: its own pack, then its
// category's shared pack when that is missing too, with a progress bar on the game's button.
// A pack is put in the data folder only when the transfer succeeded whole and the stored file
// opens as a pack with what the game needs; any other end is a network failure.

#include "core/load_bundles.h"
#include "core/my_alert.h"
#include "core/my_progress.h"
#include "core/my_string.h"
#include "core/player_prefs_name.h"
#include "core/util.h"
#include "engine/content/instantiate.h"
#include "engine/content/pack.h"
#include "engine/files/data_folder.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/prefs/prefs.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "menus/main_scene.h"

namespace {

constexpr float kFinishStepSeconds = 0.1f;
constexpr float kBarY = -20.f;

void setOrder(engine::SceneObject* object, int order) {
  if (auto* renderer = object ? object->getComponent<engine::SpriteRenderer>() : nullptr)
    renderer->sortingOrder = order;
}

}  // namespace

void MainScene::ResourceDownLoad(int gameIdx) {
  AddProgress(gameIdx);
  GoGame2(false, gameIdx);
}

void MainScene::AddProgress(int idx) {
  Util& util = Util::getInstance();
  std::string key = util.getGameName(util.gameSubject, idx);
  engine::SceneObject* button = idx >= 0 && static_cast<size_t>(idx) < _gameMenuList.size()
                                    ? _gameMenuList[static_cast<size_t>(idx)].get()
                                    : nullptr;
  if (!button || !progressPrefab) {
    engine::log("MainScene: no button or progress template for game " + std::to_string(idx));
    return;
  }
  engine::SceneObject* bar = engine::instantiate(*progressPrefab, button, {.name = key});
  bar->setLocalScale(1.f);
  bar->setLocalPosition(engine::Vec3{0.f, kBarY, 0.f});
  int order = idx % 5 + 101;
  setOrder(bar->findChild("bg"), order);
  engine::SceneObject* fill = bar->findChild("progress");
  setOrder(fill, order);
  setOrder(fill ? fill->findChild("stencil") : nullptr, order);
  _progressObjList[key] = bar;
}

engine::Task MainScene::DownResources(int idx) {
  Util& util = Util::getInstance();
  const std::string key = util.getGameName(util.gameSubject, idx);
  const std::string common = util.getCommonStr(util.gameSubject);
  if (!util.isDownEnabled(key, false)) {
    // Nothing to fetch, yet the bar and the key must go, or the game could never be tapped.
    FinishDownload(key);
    co_return;
  }
  engine::Ref<engine::SceneObject> bar;
  if (auto it = _progressObjList.find(key); it != _progressObjList.end()) bar = it->second;
  engine::Ref<MyProgress> progress;
  if (engine::SceneObject* b = bar.get()) {
    b->setName(b->name() + "_start");
    if (engine::SceneObject* fill = b->findChild("progress"))
      progress = fill->getComponent<MyProgress>();
  }
  auto moveBar = [&progress](float target, float duration) {
    if (MyProgress* p = progress.get(); p && p->getPercentage() < target)
      p->progressTo(target, duration);
  };
  const float share = !common.empty() && util.isDownEnabled(common, true) ? 0.5f : 1.f;
  auto& http = world().service<engine::Http>();

  // The game's own pack always; then the shared pack, when it is still missing.
  struct Pack {
    std::string name;  // the key whose version is stored
    bool isCommon;
    float from, span;  // the bar's part, in percent
  };
  for (const Pack& pack : {Pack{key, false, 0.f, share * 100.f}, Pack{common, true, 50.f, 50.f}}) {
    // Tested again: a download of another game of the category may have brought it meanwhile.
    if (pack.isCommon && (common.empty() || !util.isDownEnabled(common, true))) break;
    const std::string file = LoadBundles::packNameOf(pack.name);
    engine::HttpRequest request =
        http.download(util.downUrl + "aos/" + file, file, engine::HttpOptions::pack());
    EnableTopBar(false);
    while (!request.done()) {
      moveBar(pack.from + request.progress() * pack.span, kPollSeconds);
      co_await engine::seconds(kPollSeconds);
    }
    if (!request.ok()) {
      engine::log("MainScene: the download of " + file +
                  " failed: " + engine::httpErrorName(request.error()) + " " + request.errorText());
      ShowNetWorkErrorAlert();
      FinishDownload(key);
      co_return;
    }
    if (MyProgress* p = progress.get()) p->progressTo(pack.from + pack.span, 0.f);
    co_await engine::nextFrame();
    if (!CheckPack(file, key, pack.isCommon)) {
      world().service<engine::DataFolder>().remove(file);
      ShowNetWorkErrorAlert();
      FinishDownload(key);
      co_return;
    }
    co_await engine::nextFrame();
    if (int version = util.getVersion(pack.name); version != -1) {
      auto& prefs = world().service<engine::Prefs>();
      prefs.set(PlayerPrefsName::format(PlayerPrefsName::GAME_VERSION, pack.name), version);
      prefs.save();
    }
  }
  FinishDownload(key);
}

bool MainScene::CheckPack(const std::string& file, const std::string& key, bool isCommon) {
  auto bytes = world().service<engine::DataFolder>().readAll(file);
  if (!bytes) {
    engine::log("MainScene: the stored pack " + file + " cannot be read");
    return false;
  }
  engine::PackLoadResult loaded = engine::Pack::fromArchive(std::move(*bytes), file);
  if (!loaded) {
    engine::log("MainScene: the downloaded pack is damaged: " + loaded.error);
    return false;
  }
  if (!isCommon &&
      (!loaded.pack->hasTemplate("GameScene") || !loaded.pack->hasTemplate("Game" + key))) {
    engine::log("MainScene: the downloaded pack " + file + " lacks GameScene or Game" + key);
    return false;
  }
  return true;
}

void MainScene::FinishDownload(const std::string& key) {
  engine::sequence()
      .appendInterval(kFinishStepSeconds)
      .appendCallback([this, key] {
        if (auto it = _progressObjList.find(key); it != _progressObjList.end()) {
          if (engine::SceneObject* bar = it->second.get()) world().destroy(bar);
          _progressObjList.erase(it);
        }
        ChangeGameMenu();
      })
      .appendInterval(kFinishStepSeconds)
      .appendCallback([this] {
        if (_progressObjList.empty()) EnableTopBar(true);
      })
      .setOwner(this);
}

void MainScene::ShowNetWorkErrorAlert() {
  MakeAlert(MyString::MSG_Network_Fail);
}
