/*
 * Runs one load as a coroutine: it reads the packs that are not loaded, the game's first, checks
 * the game's two templates, then hands over to Util and waits for its built event.
 * finishMakeGameEvent and fail both check _isFinished, so whichever comes first is the one that
 * raises the result. Success destroys this component's object, overlay included. Failure removes
 * the overlay, the partly built objects and the packs that failed, but leaves the object to the
 * caller.
 */
#include "core/load_bundles.h"

#include <algorithm>
#include <cctype>

#include "core/my_button.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/instantiate.h"
#include "engine/files/data_folder.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"

RUMO_COMPONENT(LoadBundles) {}

std::string LoadBundles::packNameOf(const std::string& key) {
  std::string name = key;
  // std::tolower is undefined for negative values other than EOF, so each character is taken as
  // unsigned char.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

void LoadBundles::loadBundles(const std::string& name) {
  _gameName = name;
  _isStartMake = false;
  _isTimeOut = false;
  _isFinished = false;
  _loadTask = engine::startTask(this, load(), "loadBundles");
}

bool LoadBundles::packFileExists(const std::string& name) {
  return world().service<engine::DataFolder>().exists(name);
}

bool LoadBundles::isLoadedGame(const std::string& gameName) {
  // An empty name means there is nothing to load, which is how a category without a shared pack
  // skips that step.
  if (gameName.empty()) return true;
  return packFileExists(gameName) && Util::getInstance().bundleDict.count(gameName) > 0;
}

bool LoadBundles::isLoadedCommon(const std::string& commonName) {
  return isLoadedGame(commonName);
}

engine::Task LoadBundles::load() {
  Util& util = Util::getInstance();
  if (util.isDirectPlay) {
    // The menu builds the objects itself from the app's resources.
    co_await engine::nextFrame();
    _isFinished = true;
    loadBundlesEvent.raise(true);
    co_return;
  }
  // heldBefore is noted before any read, because takePack adds packs to the same dictionary and
  // the two cases could not be told apart afterwards.
  _game = {packNameOf(_gameName), util.bundleDict.count(packNameOf(_gameName)) > 0};
  std::string commonName = util.getCommonStr(util.gameSubject);
  _common = {commonName, !commonName.empty() && util.bundleDict.count(commonName) > 0};
  bool needGame = !isLoadedGame(_game.name);
  bool needCommon = !isLoadedCommon(_common.name);
  if (needGame || needCommon) {
    showOverlay();
    startTimeOut();
  }

  if (needGame) {
    auto request = requestPack(_game);
    while (!request->done) co_await engine::seconds(kPollSeconds);
    if (!takePack(_game, *request)) co_return;
    co_await engine::nextFrame();
  }
  if (needCommon) {
    // A game of a category with a shared pack cannot find its steps without it.
    if (!packFileExists(_common.name)) {
      // Reported from the next frame on, like every result, so the caller is listening.
      co_await engine::nextFrame();
      _common.state = PackState::Failed;
      fail("no shared pack file " + _common.name);
      co_return;
    }
    auto request = requestPack(_common);
    while (!request->done) co_await engine::seconds(kPollSeconds);
    if (!takePack(_common, *request)) co_return;
    co_await engine::nextFrame();
  }

  co_await engine::nextFrame();
  if (_isTimeOut) co_return;
  // A pack without the two templates would build nothing: the load fails now, not at the
  // time-out.
  auto it = util.bundleDict.find(_game.name);
  // The pack name is in lower case but the template keeps the key's own letters: "RescueCliff"
  // needs "GameRescueCliff" inside "rescuecliff". The dictionary may lack the pack or hold a null
  // pointer, so both are ruled out before the pack is asked.
  std::string gameTemplate = "Game" + _gameName;
  if (it == util.bundleDict.end() || !it->second || !it->second->hasTemplate("GameScene") ||
      !it->second->hasTemplate(gameTemplate)) {
    _game.state = PackState::Failed;
    fail("the pack " + _game.name + " lacks GameScene or " + gameTemplate);
    co_return;
  }
  // The event is set before makeGameObj, so that a build which finishes at once is still heard.
  util.setFinishMakeGameEvent([this] { finishMakeGameEvent(); }, this);
  util.makeGameObj();
  _isStartMake = true;
}

std::shared_ptr<engine::PackRequest> LoadBundles::requestPack(PackLoad& pack) {
  pack.state = PackState::Loading;
  auto& folder = world().service<engine::DataFolder>();
  std::string path = folder.pathOf(pack.name).value_or(pack.name);
  return world().service<engine::Content>().loadPack(path, pack.name);
}

bool LoadBundles::takePack(PackLoad& pack, const engine::PackRequest& request) {
  if (!request.pack) {
    pack.state = PackState::Failed;
    fail("cannot load the pack " + pack.name + ": " + request.error);
    return false;
  }
  pack.state = PackState::Loaded;
  Util::getInstance().bundleDict[pack.name] = request.pack;
  return true;
}

void LoadBundles::showOverlay() {
  Util& util = Util::getInstance();
  if (!util.loadingPrefab) {
    engine::log("LoadBundles: no loading overlay");
    return;
  }
  engine::SceneObject* overlay =
      engine::instantiate(*util.loadingPrefab, &object(), {.localScale = engine::Vec3{1, 1, 1}});
  _loadingObj = overlay;
  // The overlay only swallows touches.
  if (auto* button = overlay->getComponentInChildren<MyButton>(true)) {
    button->setPressedScale(1.f);
    button->clickSound = MyButton::ClickSound::NONE;
  }
}

void LoadBundles::startTimeOut() {
  _timeOut = &engine::sequence()
                  .appendInterval(kTimeOutFirstSeconds)
                  .appendInterval(kTimeOutSecondSeconds)
                  .appendCallback([this] { stopLoad(_game.name, _common.name); })
                  .setTarget(&object());
}

void LoadBundles::cancelTimeOut() {
  if (engine::Tween* t = _timeOut.get()) t->kill();
  _timeOut.reset();
}

void LoadBundles::finishMakeGameEvent() {
  if (_isFinished) return;
  _isFinished = true;
  cancelTimeOut();
  loadBundlesEvent.raise(true);
  world().destroy(&object());
}

void LoadBundles::stopLoad(const std::string& gameName, const std::string& commonName) {
  // load checks this flag after its last wait and then starts no construction.
  _isTimeOut = true;
  fail("time-out loading " + gameName + (commonName.empty() ? "" : " and " + commonName));
}

void LoadBundles::fail(const std::string& why) {
  if (_isFinished) return;
  _isFinished = true;
  engine::log("____ LoadBundles failed : " + why);
  // Stopped before the clean-up, so that a coroutine waiting on a read cannot resume and put a
  // pack back or start a build.
  _loadTask.stop();
  cancelTimeOut();
  if (engine::SceneObject* overlay = _loadingObj.get()) world().destroy(overlay);
  Util& util = Util::getInstance();
  // The construction stops before the holder is emptied, or it could add new objects behind the
  // clean-up.
  if (_isStartMake) util.stopMakeGameObj();
  // What the construction built so far goes, and Util's references to it read none. Objects
  // a live scene took over are no longer under the holder and stay.
  if (engine::SceneObject* temp = util._gameTempParentObj.get()) {
    // The pointers are copied first because destroying a child may change the list being walked.
    std::vector<engine::SceneObject*> built;
    for (const auto& child : temp->children()) built.push_back(child.get());
    for (engine::SceneObject* child : built) world().destroy(child);
  }
  dropFailedPacks();
  // Raised last, so a listener that tries again at once finds the failed packs already dropped.
  loadBundlesEvent.raise(false);
}

void LoadBundles::dropFailedPacks() {
  Util& util = Util::getInstance();
  auto& folder = world().service<engine::DataFolder>();
  auto& content = world().service<engine::Content>();
  for (PackLoad* pack : {&_game, &_common}) {
    if (pack->name.empty() || pack->heldBefore) continue;
    // A time-out can leave a pack in Loading, and it is dropped like a failed one; Present and
    // Loaded packs stay. So when "color_common" cannot be read, a freshly loaded "colorred" keeps
    // its file and its entry.
    if (pack->state != PackState::Loading && pack->state != PackState::Failed) continue;
    // Without its file the menu offers the game for download again.
    if (folder.exists(pack->name) && !folder.remove(pack->name))
      engine::log("____ cannot delete the pack file " + pack->name);
    content.unloadPack(pack->name);
    util.bundleDict.erase(pack->name);
  }
}

void LoadBundles::onDestroy() {
  // The time-out's callback holds a plain `this`, so it must not outlive the component when the
  // object is destroyed in mid-load.
  cancelTimeOut();
}
