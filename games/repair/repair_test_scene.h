#pragma once
// What the steps' tests share: a headless world with a camera that Util knows, a host object
// "GameScene" whose "Canvas/Panel" spans the design space (the scratch board reads touches
// there), the game object with its panel over the same space and a RepairGameDouble on it, and
// the built packs "repair_common" (in Util.bundleDict) and "testrepair" (the step templates a
// game's pack carries, made by the generators of content/shared/repair/).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/audio/audio_source.h"
#include "engine/content/pack.h"
#include "engine/log/log.h"
#include "engine/render/camera_view.h"
#include "engine/render/renderer.h"
#include "engine/testing/harness.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "games/repair/repair_game_double.h"
#include "games/repair/repair_scan_1.h"
#include "games/repair/repair_scan_2.h"
#include "games/repair/repair_sketch.h"
#include "games/repair/repair_spray.h"
#include "games/repair/repair_wrench.h"
#include "menus/sketch_game.h"
#include "menus/sticker_game.h"

#ifndef RUMO_PACKS_DIR
#define RUMO_PACKS_DIR "content/packs/aos"
#endif

class RepairTestScene {
 public:
  static constexpr const char* kStepPack = "testrepair";

  explicit RepairTestScene(uint64_t seed = 1) {
    h.world().random().setSeed(seed);
    auto& world = h.world();
    engine::SceneObject* camera = world.createObject("Main Camera");
    camera->setLocalPosition(engine::Vec3{0.f, 0.f, -10.f});
    util._camera = camera->addComponent<engine::CameraView>();

    engine::SceneObject* host = world.createObject("GameScene");
    engine::SceneObject* canvas = world.createObject("Canvas", host);
    canvas->addComponent<engine::ui::Canvas>();
    engine::SceneObject* hostPanel = world.createObject("Panel", canvas);
    auto* rect = hostPanel->addComponent<engine::ui::RectTransform>();
    rect->setAnchors({0.f, 0.f}, {0.f, 0.f});
    rect->setPivot({0.f, 0.f});
    rect->setSize({1024.f, 614.f});
    rect->setAnchoredPosition({0.f, 0.f});
    util.gameSceneObj = host;
    util.gameScenePanel = hostPanel;

    common = loadPack(RepairCommonAssets::kPackName);
    steps = loadPack(kStepPack);
    if (common) util.bundleDict[RepairCommonAssets::kPackName] = common;

    engine::SceneObject* gameObj = world.createObject("GameTestRepair");
    panel = world.createObject("panel", gameObj);
    // The game's panel: its origin is the lower left corner of the screen.
    panel->setPosition(engine::Vec2{-512.f, -307.f});
    game = gameObj->addComponent<RepairGameDouble>();
    game->panel = panel;
  }

  // The game plays these step templates of "testrepair" in order.
  bool play(std::initializer_list<const char*> templates) {
    if (!steps) return false;
    for (const char* name : templates) game->gameObjPrefabList.push_back(steps->findTemplate(name));
    return game->initGame();
  }
  template <class T>
  T* step() const {
    return game->current<T>();
  }
  engine::SceneObject* stepObj() const { return game->currentObj(); }
  // A path below the current step object.
  engine::SceneObject* find(const char* path) const {
    engine::SceneObject* o = stepObj();
    return o ? o->find(path) : nullptr;
  }
  // Frames until the current step takes touches, the first start included.
  bool untilTouchOn(int maxFrames = 600) {
    return h.runUntil(
        [&] {
          RepairStep* s = game->currentStep();
          return s && s->_isTouchEnable;
        },
        maxFrames);
  }

  // Sounds the trace saw start.
  size_t sounds(const char* clip, engine::Json match = engine::Json::object()) {
    match["clip"] = clip;
    return h.trace().count("sound", match);
  }
  // The frame of the first such trace event; 0 when there is none.
  uint64_t frameOf(const char* ev, const engine::Json& match = engine::Json::object()) {
    auto found = h.trace().find(ev, match);
    return found.empty() ? 0 : found.front()["frame"].get<uint64_t>();
  }
  // The frame of the big sparkle (its twinkles' sound); 0 before it.
  uint64_t bigSparkleFrame() { return frameOf("sound", {{"clip", "twinkle_1"}}); }
  uint64_t frameNow() { return h.world().time().frameCount(); }

  // Effects of the sound service that loop and still play.
  int loopingEffects() const {
    int n = 0;
    for (const auto& ref : SoundManager::getInstance()._audioObjList)
      if (engine::SceneObject* o = ref.get())
        if (auto* source = o->getComponent<engine::AudioSource>();
            source && source->loop() && source->isPlaying())
          ++n;
    return n;
  }

  // A picture of the screen beside the test binary, named in the test's output.
  void shot(const std::string& name) {
    std::string path = (std::filesystem::current_path() / (name + ".png")).string();
    ASSERT_TRUE(h.world().service<engine::Renderer>().screenshot(path));
    ::testing::Test::RecordProperty("screenshot_" + name, path);
  }

  // --- the child's play of each step, read from the step's own content --------------------
  // Holds the scanner of the first scan for that long, then lets go.
  void holdScanner(double seconds) {
    h.down(kScannerPoint);
    h.seconds(seconds);
    h.up();
    h.frame();
  }
  static constexpr engine::Vec2 kScannerPoint{713.f, 250.f};

  // Drags each tray sticker onto its outline, once the board has faded in.
  void placeStickers(StickerGame& board) {
    h.seconds(1.2);
    for (size_t i = 0; i < board.startInfo.infoList.size() && i < board.endInfo.infoList.size();
         ++i)
      h.drag(board.startInfo.infoList[i].position, board.endInfo.infoList[i].position, 0.3);
  }

  // Holds the scan button of the second scan for that long.
  void holdScanButton(Repair_Scan_2& scan, double seconds) {
    h.down(scan.buttonObj->findChild("normal")->localPosition().xy());
    h.seconds(seconds);
    h.up();
    h.frame();
  }

  // Rubs the scratch board's cover row by row until the step ends.
  void rubBoard(SketchGame& board, Repair_Sketch& step) {
    engine::Vec2 size{static_cast<float>(board.sourceDarkTex->width()),
                      static_cast<float>(board.sourceDarkTex->height())};
    engine::Vec2 lo = board.darkPosition - size * 0.5f;
    for (float y = lo.y + 10.f; y < lo.y + size.y && !step.isEnded(); y += 30.f)
      h.drag({lo.x, y}, {lo.x + size.x, y}, 0.25);
    h.frames(2);
  }

  // Holds the spray on each dust spot in turn until it is clean, then lets go.
  void sprayAll(Repair_Spray& spray) {
    h.down(spray.dustObjList.front()->localPosition().xy());
    for (const auto& dust : spray.dustObjList) {
      h.move(dust->localPosition().xy());
      h.runUntil([&] { return dust->name() == Repair_Spray::kCleanName; }, 200);
    }
    h.up();
    h.frame();
  }

  // The wrench's grab point in the step's space.
  static engine::Vec2 grabPoint(Repair_Wrench& wrench) {
    return wrench.object().inverseTransformPoint(wrench.wrenchPointObj->position().xy());
  }
  // Where a finger `degrees` clockwise of the wrench's handle is, at the grab point's distance.
  static engine::Vec2 clockwiseOfHandle(Repair_Wrench& wrench, float degrees) {
    engine::Vec2 a = wrench.wrenchObj->parent()->localPosition().xy();
    engine::Vec2 r = grabPoint(wrench) - a;
    float c = std::cos(degrees * engine::kDegToRad), s = std::sin(degrees * engine::kDegToRad);
    return a + engine::Vec2{r.x * c + r.y * s, -r.x * s + r.y * c};
  }
  // Grabs the wrench and pulls it 30 degrees ahead in every frame until each nut is done.
  void turnNuts(Repair_Wrench& wrench) {
    for (size_t nut = 0; nut < wrench._nutObjList.size(); ++nut) {
      if (!h.runUntil([&] { return wrench._isTouchEnable; }, 120)) return;
      h.down(grabPoint(wrench));
      h.frame();
      int done = wrench._successCnt;
      for (int i = 0; i < 60 && wrench._successCnt == done; ++i) {
        h.move(clockwiseOfHandle(wrench, 30.f));
        h.frame();
      }
      h.up();
      h.frame();
    }
  }

  engine::testing::Harness h;
  Util& util = Util::getInstance();
  std::shared_ptr<engine::Pack> common;
  std::shared_ptr<engine::Pack> steps;
  engine::SceneObject* panel = nullptr;
  RepairGameDouble* game = nullptr;

 private:
  static std::shared_ptr<engine::Pack> loadPack(const std::string& name) {
    std::ifstream in(std::string(RUMO_PACKS_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto loaded = engine::Pack::fromArchive(bytes.str(), name);
    if (!loaded) engine::log("RepairTestScene: " + loaded.error);
    return loaded.pack;
  }
};
