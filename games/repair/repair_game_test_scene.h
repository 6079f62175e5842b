#pragma once
// What the repair games' tests and playthroughs share: a headless world in which a repair game
// is launched the way the menu launches it (its pack and "repair_common" in the data folder,
// loaded by LoadBundles, the scene "GameScene" opened) or, for the frame's own tests, with a
// game object of the test's making beside the host of a game's pack; the opening button
// tapped; and a skip of the current step that ends it as if the child had played it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "core/load_bundles.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/audio/audio_source.h"
#include "engine/content/instantiate.h"
#include "engine/content/pack.h"
#include "engine/files/data_folder.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/testing/harness.h"
#include "engine/ui/button.h"
#include "games/repair/repair_game_frame.h"
#include "menus/game_scene.h"
#include "menus/sticker_game.h"

#ifndef RUMO_PACKS_DIR
#define RUMO_PACKS_DIR "content/packs/aos"
#endif

class RepairGameScene {
 public:
  static constexpr int kRepairSubject = 2;
  static constexpr engine::Vec2 kScreenCentre{512.f, 307.f};  // the opening and ending buttons

  explicit RepairGameScene(uint64_t seed = 1) {
    h.world().random().setSeed(seed);
    h.world().registerScene("MainScene", [](engine::World& w) { w.createObject("Menu"); });
    util.gameSubject = kRepairSubject;
  }

  static std::string packBytes(const std::string& name) {
    std::ifstream in(std::string(RUMO_PACKS_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static std::shared_ptr<engine::Pack> loadPack(const std::string& name) {
    auto loaded = engine::Pack::fromArchive(packBytes(name), name);
    if (!loaded) engine::log("RepairGameScene: " + loaded.error);
    return loaded.pack;
  }
  static std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  }

  // The menu's road: both packs stored, loaded and built, then the game scene. False when
  // the content build has not made them.
  bool launch(const std::string& key) {
    auto& folder = h.world().service<engine::DataFolder>();
    for (const std::string& name : {std::string("repair_common"), lower(key)}) {
      std::string bytes = packBytes(name);
      if (bytes.empty() || !folder.writeAll(name, bytes)) return false;
    }
    util.gameName = key;
    engine::SceneObject* load = h.world().createObject("Load");
    auto* loader = load->addComponent<LoadBundles>();
    bool loaded = false;
    loader->loadBundlesEvent.add([this, &loaded](bool ok) {
      loaded = ok;
      if (ok) h.world().loadScene("GameScene");
    });
    loader->loadBundles(key);
    return h.runUntil([&] { return loaded && h.world().sceneName() == "GameScene" && game(); },
                      600);
  }

  // The host of `hostKey`'s pack and a game object that `build` makes under the holder the
  // construction uses, then the game scene, whose camera places and activates both.
  bool launchBuilt(const std::string& hostKey,
                   const std::function<engine::SceneObject*(engine::SceneObject& temp)>& build) {
    auto common = loadPack("repair_common");
    auto own = loadPack(lower(hostKey));
    if (!common || !own) return false;
    util.bundleDict["repair_common"] = common;
    util.bundleDict[lower(hostKey)] = own;
    util.gameName = hostKey;
    engine::SceneObject* temp = util.getTempParentObj();
    engine::TemplateRef hostTemplate = own->findTemplate("GameScene");
    if (!temp || !hostTemplate) return false;
    util.gameSceneObj = engine::instantiate(*hostTemplate, temp, {.active = false});
    util.inGameObj = build(*temp);
    h.world().loadScene("GameScene");
    return h.runUntil([&] { return h.world().sceneName() == "GameScene" && game(); }, 60);
  }

  GameScene* host() const {
    engine::SceneObject* o = util.gameSceneObj.get();
    return o ? o->getComponent<GameScene>() : nullptr;
  }
  RepairGameFrame* game() const {
    engine::SceneObject* o = util.inGameObj.get();
    return o ? o->getComponent<RepairGameFrame>() : nullptr;
  }
  template <class T>
  T* gameAs() const {
    return dynamic_cast<T*>(game());
  }

  // Taps the opening (or ending) button once it takes taps.
  bool tapWhenReady(const engine::Ref<engine::ui::Button>& button, int maxFrames = 600) {
    if (!h.runUntil([&] { return button && button->interactable(); }, maxFrames)) return false;
    h.tap(kScreenCentre);
    return true;
  }
  // The opening tapped; true once the game has built its play (a replay's too).
  bool start() {
    GameScene* scene = host();
    RepairGameFrame* g = game();
    if (!scene || !g || !tapWhenReady(scene->openingBtn)) return false;
    // A replay's list still holds the last play's dead objects until the start event.
    return h.runUntil([&] { return !g->_gameObjList.empty() && g->_gameObjList.front().alive(); },
                      120);
  }
  // Frames until the step has been started (START_GAME: the pump runs again).
  bool untilStarted(int step, int maxFrames = 60 * 30) {
    RepairGameFrame* g = game();
    return h.runUntil([&] { return g->_step == step && !g->isChanging() && g->_isUpdateEnable; },
                      maxFrames);
  }
  // Ends the current step as if the child had played it (own scenes are the test's to play).
  void endStep() {
    RepairGameFrame& g = *game();
    switch (g.table().kind(g._step)) {
      case RepairStepKind::Sticker:
        if (StickerGame* board = g._stickerGame.get()) board->endStickerGame();
        break;
      case RepairStepKind::Own:
        break;
      default:
        if (RepairStep* step = g.currentStep()) step->endEvent().raise();
        break;
    }
  }
  // Skips every step before `step` and waits for its start.
  bool skipTo(int step) {
    RepairGameFrame& g = *game();
    for (int s = 0; s < step; ++s) {
      if (!untilStarted(s)) return false;
      endStep();
    }
    return untilStarted(step) && g._step == step;
  }

  // Effects of the sound service that loop and still play.
  static int loopingEffects() {
    int n = 0;
    for (const auto& ref : SoundManager::getInstance()._audioObjList)
      if (engine::SceneObject* o = ref.get())
        if (auto* source = o->getComponent<engine::AudioSource>();
            source && source->loop() && source->isPlaying())
          ++n;
    return n;
  }
  size_t sounds(const std::string& clip) { return h.trace().count("sound", {{"clip", clip}}); }
  uint64_t frameNow() { return h.world().time().frameCount(); }

  // A picture of the screen beside the test binary, named in the test's output.
  void shot(const std::string& name) {
    std::string path = (std::filesystem::current_path() / (name + ".png")).string();
    if (h.world().service<engine::Renderer>().screenshot(path))
      ::testing::Test::RecordProperty("screenshot_" + name, path);
  }

  engine::testing::Harness h;
  Util& util = Util::getInstance();
};
