// The download of a game's content packs from the content server: its own pack, then its
// category's shared pack when that is missing too, with a progress bar on the game's button.
// A pack is put in the data folder only when the transfer succeeded whole and the stored file
// opens as a pack with what the game needs; any other end is a network failure.

#include "core/my_alert.h"
#include "core/my_progress.h"
#include "core/my_string.h"
#include "core/util.h"
#include "engine/content/instantiate.h"
#include "engine/log/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "menus/main_scene.h"
#include "menus/pack_download.h"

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
  _progressObjList[key] = MakeProgressBar(*progressPrefab, button, key, idx);
}

engine::SceneObject* MainScene::MakeProgressBar(const engine::Template& prefab,
                                                engine::SceneObject* parent, const std::string& key,
                                                int idx) {
  engine::SceneObject* bar = engine::instantiate(prefab, parent, {.name = key});
  bar->setLocalScale(1.f);
  bar->setLocalPosition(engine::Vec3{0.f, kBarY, 0.f});
  // Each column of buttons draws its bars above the buttons to its left.
  int order = idx % 5 + 101;
  setOrder(bar->findChild("bg"), order);
  engine::SceneObject* fill = bar->findChild("progress");
  setOrder(fill, order);
  setOrder(fill ? fill->findChild("stencil") : nullptr, order);
  return bar;
}

engine::Task MainScene::DownResources(int idx) {
  Util& util = Util::getInstance();
  const std::string key = util.getGameName(util.gameSubject, idx);
  engine::Ref<MyProgress> progress;
  auto it = _progressObjList.find(key);
  if (engine::SceneObject* b = it != _progressObjList.end() ? it->second.get() : nullptr) {
    b->setName(b->name() + "_start");
    if (engine::SceneObject* fill = b->findChild("progress"))
      progress = fill->getComponent<MyProgress>();
  }
  // Nothing to fetch ends as a success too: the bar and the key must go, or the game could
  // never be tapped.
  return PackDownload::fetchGame(
      world(), util.downUrl + "aos/", key, util.getCommonStr(util.gameSubject), progress,
      [this] { EnableTopBar(false); },
      [this, key](bool stored) {
        if (!stored) ShowNetWorkErrorAlert();
        FinishDownload(key);
      });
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
