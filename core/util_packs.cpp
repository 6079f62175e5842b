// Util's part in content packs: building the host and game objects of the next play into the
// hidden holder, where nothing of them runs until the game scene takes them over.

#include "core/load_bundles.h"
#include "core/util.h"
#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/log/log.h"

namespace {

constexpr float kPollSeconds = 0.1f;  // game seconds between checks of a template request
constexpr const char* kHostTemplate = "GameScene";

}  // namespace

void Util::setFinishMakeGameEvent(std::function<void()> call, engine::Tracked* owner) {
  _finishMakeGame.removeAll();
  if (owner)
    _finishMakeGame.add(owner, std::move(call));
  else
    _finishMakeGame.add(std::move(call));
}

void Util::makeGameObj() {
  // One construction at a time: a second one would interleave and overwrite the first's pair.
  stopMakeGameObj();
  _makeGameTask = engine::startTask(this, makeGameObjTask(), "makeGameObj");
}

void Util::stopMakeGameObj() {
  _makeGameTask.stop();
  _makeGameTask = {};
}

engine::Task Util::makeGameObjTask() {
  if (!_gameTempParentObj) {
    // Built anywhere else, the objects would start running before the game scene is up.
    engine::log("____ makeGameObj: no holder Temp");
    co_return;
  }
  auto& content = world().service<engine::Content>();
  auto request = [&](const std::string& name) {
    if (isDirectPlay) {
      std::string path = getResourcePath() + name;
      engine::log(name == kHostTemplate ? "____ Resource Path : " + path
                                        : "____ Asset Name Path : " + path);
      return content.loadTemplateAsync(path);
    }
    return content.requestTemplate(gameBundle, name);
  };
  if (!isDirectPlay) {
    auto it = bundleDict.find(LoadBundles::packNameOf(gameName));
    gameBundle = it == bundleDict.end() ? nullptr : it->second;
  }

  auto host = request(kHostTemplate);
  while (!host->done) co_await engine::seconds(kPollSeconds);
  if (!host->result) {
    engine::log("____ makeGameObj: " + host->error);
    co_return;
  }
  engine::SceneObject* hostObj =
      engine::instantiate(*host->result, _gameTempParentObj.get(), {.name = kHostTemplate});
  gameSceneObj = hostObj;
  co_await engine::nextFrame();
  if (engine::SceneObject* o = gameSceneObj.get()) o->setActive(false);
  co_await engine::nextFrame();

  auto game = request(getAssetName());
  while (!game->done) co_await engine::seconds(kPollSeconds);
  if (!game->result) {
    engine::log("____ makeGameObj: " + game->error);
    co_return;
  }
  engine::SceneObject* gameObj =
      engine::instantiate(*game->result, _gameTempParentObj.get(), {.name = getAssetName()});
  inGameObj = gameObj;
  co_await engine::nextFrame();
  co_await engine::nextFrame();
  if (engine::SceneObject* o = inGameObj.get()) o->setActive(false);
  _finishMakeGame.raise();
}
