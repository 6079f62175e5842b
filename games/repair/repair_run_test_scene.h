#pragma once
// What the runner's tests and benchmark share: a headless world with the built packs
// "repair_common" (the run) and "testrepairrun" (a vehicle, as a game brings one), and the run
// step set up the way a repair game does it: the holder "7" under the game's panel, "Run" in it,
// activated, the vehicle holder "Car" put under "Run", setCar(), the end listener, startGame().

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "core/util.h"
#include "engine/content/instantiate.h"
#include "engine/content/pack.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/testing/harness.h"
#include "games/repair/repair_run.h"

#ifndef RUMO_PACKS_DIR
#define RUMO_PACKS_DIR "content/packs/aos"
#endif

class RepairRunTestScene {
 public:
  static constexpr const char* kHolderName = "7";

  explicit RepairRunTestScene(uint64_t seed) {
    h.world().random().setSeed(seed);
    common = loadPack("repair_common");
    vehicles = loadPack("testrepairrun");
    if (common) util.bundleDict["repair_common"] = common;
    build();
  }

  bool ready() const { return run != nullptr && step != nullptr; }

  // Binding and starting, as the game does once the blind has faded out.
  void start() {
    if (!ready()) return;
    step->startGame();
  }

  engine::SceneObject* ground() const { return run->findChild("Ground"); }
  engine::SceneObject* holder() const {
    engine::SceneObject* car = run->findChild("Car");
    return car ? car : run->findChild("Car_jump");
  }
  engine::SceneObject* car(const char* name) const {
    engine::SceneObject* hold = holder();
    return hold ? hold->findChild(name) : nullptr;
  }
  // The ground pieces now (the spring's big star also scrolls in "Ground").
  size_t pieceCount() const {
    size_t n = 0;
    for (const auto& child : ground()->children())
      if (engine::parseInt(child->name())) ++n;
    return n;
  }
  engine::SceneObject* piece(int n) const { return ground()->findChild(std::to_string(n)); }
  // Where a point of an object is in the vehicle holder's space (the vehicle's own space).
  engine::Vec2 inHolder(const engine::SceneObject* o) const {
    return holder()->inverseTransformPoint(o->position().xy());
  }

  // Frames until the end event or the limit (a run takes under a minute).
  bool playToEnd(const std::function<void()>& eachFrame = {}, int maxFrames = 120 * 60) {
    for (int i = 0; i < maxFrames && ended == 0; ++i) {
      h.frame();
      if (eachFrame) eachFrame();
    }
    return ended > 0;
  }

  engine::testing::Harness h;
  Util& util = Util::getInstance();
  std::shared_ptr<engine::Pack> common;
  std::shared_ptr<engine::Pack> vehicles;
  engine::SceneObject* panel = nullptr;
  engine::SceneObject* stepHolder = nullptr;
  engine::SceneObject* run = nullptr;
  Repair_Run* step = nullptr;
  int ended = 0;

 private:
  static std::shared_ptr<engine::Pack> loadPack(const std::string& name) {
    std::ifstream in(std::string(RUMO_PACKS_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto loaded = engine::Pack::fromArchive(bytes.str(), name);
    if (!loaded) engine::log("RepairRunTestScene: " + loaded.error);
    return loaded.pack;
  }

  void build() {
    if (!common || !vehicles) return;
    engine::TemplateRef runTemplate = common->findTemplate("run");
    engine::TemplateRef carTemplate = vehicles->findTemplate("run_test_car");
    if (!runTemplate || !carTemplate) return;
    // The game's panel: its origin is the lower left corner of the screen.
    panel = h.world().createObject("panel");
    panel->setLocalPosition(engine::Vec2{-512.f, -307.f});
    stepHolder = h.world().createObject(kHolderName, panel, false);
    stepHolder->setLocalPosition(engine::Vec2{1024.f, 0.f});
    run = engine::instantiate(*runTemplate, stepHolder,
                              {.active = true,
                               .name = "Run",
                               .localPosition = engine::Vec3{},
                               .localScale = engine::Vec3{1, 1, 1}});
    // Its turn: placed and activated (the run's component is created now), then bound.
    stepHolder->setLocalPosition(engine::Vec2{0.f, 0.f});
    stepHolder->setActive(true);
    step = run->getComponent<Repair_Run>();
    if (!step) return;
    step->endRepairEvent_Run.add([this] { ++ended; });
    engine::instantiate(*carTemplate, run,
                        {.active = true,
                         .name = "Car",
                         .localPosition = engine::Vec3{},
                         .localScale = engine::Vec3{1, 1, 1}});
    step->setCar();
  }
};
