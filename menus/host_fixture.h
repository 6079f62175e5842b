#pragma once
// What the host's tests share: a headless world whose data folder holds the built demo pack
// (and copies of it under other keys), a stand-in menu scene, and the road of one launch:
// LoadBundles, then the scene "GameScene", whose camera places the host and the game.

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/load_bundles.h"
#include "core/util.h"
#include "engine/content/pack_writer.h"
#include "engine/files/data_folder.h"
#include "engine/testing/harness.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "menus/game_default.h"
#include "menus/game_scene.h"

#ifndef RUMO_PACKS_DIR
#define RUMO_PACKS_DIR "content/packs/aos"
#endif

class HostFixture : public ::testing::Test {
 public:
  static constexpr const char* kDemoKey = "TestDemo";

  void SetUp() override {
    h.world().registerScene("MainScene", [](engine::World& w) { w.createObject("Menu"); });
    util.gameSubject = 1;  // a category without a shared pack
    util.gameName = kDemoKey;
    ASSERT_FALSE(demoPack().empty()) << "the demo pack is built with the content";
    install(kDemoKey);
  }

  // The built demo pack's bytes.
  static const std::string& demoPack() {
    static const std::string bytes = [] {
      std::ifstream in(std::string(RUMO_PACKS_DIR) + "/testdemo", std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      return s.str();
    }();
    return bytes;
  }

 protected:
  // The demo pack stored under another game's key: its game template takes that key's name.
  void install(const std::string& key);

  // The road of one launch, as the menu takes it; false when the load fails.
  bool launch() {
    engine::SceneObject* load = h.world().createObject("Load");
    auto* loader = load->addComponent<LoadBundles>();
    int answer = -1;
    loader->loadBundlesEvent.add([&answer](bool ok) { answer = ok ? 1 : 0; });
    loader->loadBundles(util.gameName);
    if (!h.runUntil([&] { return answer >= 0; }, 120) || answer == 0) return false;
    h.world().loadScene("GameScene");
    h.frame();
    return host() != nullptr;
  }

  GameScene* host() const {
    engine::SceneObject* o = util.gameSceneObj.get();
    return o ? o->getComponent<GameScene>() : nullptr;
  }
  GameDefault* game() const {
    engine::SceneObject* o = util.inGameObj.get();
    return o ? o->getComponent<GameDefault>() : nullptr;
  }
  engine::SceneObject* hostPath(const char* path) const {
    engine::SceneObject* o = util.gameSceneObj.get();
    return o ? o->find(path) : nullptr;
  }

  // From the scene's opening to the play: the start button once it takes taps.
  void startPlay() {
    ASSERT_TRUE(h.runUntil([&] { return host()->openingBtn->interactable(); }, 240));
    h.tap({512.f, 307.f});
    ASSERT_TRUE(
        h.runUntil([&] { return host()->_backKeyType == GameScene::BackKeyType::GAME; }, 240));
  }
  // The demo's four steps, one tap each once the step takes touches; then the ending.
  void playFourSteps() {
    for (int step = 0; step < 4; ++step) {
      ASSERT_TRUE(
          h.runUntil([&] { return game()->_isTouchEnable && game()->_isUpdateEnable; }, 300))
          << "step " << step;
      h.tap({300.f, 300.f});
    }
  }

  size_t count(const char* ev, const engine::Json& match = engine::Json::object()) {
    return h.trace().count(ev, match);
  }

  engine::testing::Harness h;
  Util& util = Util::getInstance();
};

// The demo pack with its game template renamed for `key`; every other file as it is.
inline std::string renamedDemoPack(const std::string& key) {
  const std::string& bytes = HostFixture::demoPack();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
  if (!archive) return {};
  engine::PackWriter writer;
  zip_int64_t n = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    std::string data(static_cast<size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    std::string name = st.name;
    if (name == "pack.json") {
      const std::string from = std::string("Game") + HostFixture::kDemoKey, to = "Game" + key;
      for (size_t at = data.find(from); at != std::string::npos;
           at = data.find(from, at + to.size()))
        data.replace(at, from.size(), to);
    }
    writer.add(name, std::move(data));
  }
  zip_close(archive);
  return writer.finish();
}

inline void HostFixture::install(const std::string& key) {
  std::string bytes = key == kDemoKey ? demoPack() : renamedDemoPack(key);
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(
      h.world().service<engine::DataFolder>().writeAll(LoadBundles::packNameOf(key), bytes));
}
