// The game host at work, headless: the demo game played from its opening through its four
// steps, the ending, a replay and home, against real time (wall time per game second and per
// frame); and the load and build of the largest built pack against reading its file raw.
//
//   ./build/bench/bench_demo_play
//
// Target: the demo play runs at least 500 times faster than real time ("speedup").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/load_bundles.h"
#include "core/util.h"
#include "engine/content/instantiate.h"
#include "engine/content/pack.h"
#include "engine/files/data_folder.h"
#include "engine/log/log.h"
#include "engine/testing/harness.h"
#include "engine/testing/script.h"
#include "engine/testing/script_player.h"

#ifndef RUMO_PACKS_DIR
#define RUMO_PACKS_DIR "content/packs/aos"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The first await needs the GameScene that the load handler in BM_DemoPlay opens, and the last one
// the MainScene registered there; a scene that does not come in time fails the play.
constexpr const char* kPlay = R"(
+0   await scene name=GameScene timeout 5
+2.6 tap 512 307
+2.1 tap 300 300
+2.1 tap 300 300
+2.1 tap 300 300
+2.1 tap 300 300
+0   await ending game=TestDemo timeout 5
+4.1 tap 512 400
+3.6 tap 512 307
+2.1 tap 984 574
+0.2 tap 362 307
+0   await scene name=MainScene timeout 3
)";

// A file that cannot be opened gives an empty string, which BM_DemoPlay takes as no pack.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void BM_DemoPlay(benchmark::State& state) {
  const std::string pack = readFile(std::string(RUMO_PACKS_DIR) + "/testdemo");
  if (pack.empty()) {
    state.SkipWithError("no demo pack: build the content first");
    return;
  }
  auto parsed = engine::testing::parseScript(kPlay);
  std::vector<double> frameMicros;
  double gameSeconds = 0.0, wallSeconds = 0.0;
  for (auto _ : state) {
    // Building the world, saving the pack and preparing the script are not timed.
    state.PauseTiming();
    auto harness = std::make_unique<engine::testing::Harness>();
    engine::World& world = harness->world();
    // A scene with a single object under the menu's name is enough for the script's final await,
    // and keeps the real menu out of the measurement.
    world.registerScene("MainScene", [](engine::World& w) { w.createObject("Menu"); });
    world.service<engine::DataFolder>().writeAll("testdemo", pack);
    Util& util = Util::getInstance();
    util.gameSubject = 1;
    util.gameName = "TestDemo";
    engine::testing::ScriptPlayer player(world, *parsed.first);
    state.ResumeTiming();

    Clock::time_point start = Clock::now();
    engine::SceneObject* load = world.createObject("Load");
    auto* loader = load->addComponent<LoadBundles>();
    // The handler is added before loadBundles is called, so a load that ends at once is still
    // heard. A failed load opens no scene, and the script's first await then runs out.
    loader->loadBundlesEvent.add([&world](bool ok) {
      if (ok) world.loadScene("GameScene");
    });
    loader->loadBundles(util.gameName);
    // At most 7200 frames, 120 s of game time at 60 frames a second, so a stuck play ends; the
    // player is then still Running and the check after the loop reports it.
    for (int frame = 0; frame < 60 * 120; ++frame) {
      if (player.beforeFrame() != engine::testing::ScriptPlayer::State::Running) break;
      // The script's own work in beforeFrame stays outside the frame times but inside wallSeconds.
      Clock::time_point before = Clock::now();
      harness->frame();
      frameMicros.push_back(
          std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    }
    wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    gameSeconds += world.time().unscaledTime();
    if (player.state() != engine::testing::ScriptPlayer::State::Done) {
      state.SkipWithError(("the play did not finish: " + player.error()).c_str());
      break;
    }

    state.PauseTiming();
    harness.reset();
    state.ResumeTiming();
  }
  state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
  state.counters["wall_us_per_game_s"] = wallSeconds / gameSeconds * 1e6;
  // The inverse of the counter above, apart from the unit: 30 game seconds played in 0.03 s give
  // 1000 us per game second and a speedup of 1000.
  state.counters["speedup"] = gameSeconds / wallSeconds;
  state.counters["frame_median_us"] = percentile(frameMicros, 0.5);
  state.counters["frame_p99_us"] = percentile(frameMicros, 0.99);
}
BENCHMARK(BM_DemoPlay)->Unit(benchmark::kMillisecond);

// The largest pack the content build made, loaded whole (every template, sprite, clip and rig
// checked and built) and its host and game templates instantiated inactive, as a launch does.
void BM_LoadAndBuildLargestPack(benchmark::State& state) {
  std::filesystem::path largest;
  std::uintmax_t size = 0;
  std::error_code ec;
  // With ec a missing folder gives an empty range instead of an exception, and the check below
  // then skips the benchmark.
  for (const auto& e : std::filesystem::directory_iterator(RUMO_PACKS_DIR, ec))
    if (e.is_regular_file() && e.file_size() > size) {
      size = e.file_size();
      largest = e.path();
    }
  if (largest.empty()) {
    state.SkipWithError("no built packs: build the content first");
    return;
  }
  engine::testing::Harness harness;
  engine::SceneObject* holder = harness.world().createObject("Temp", nullptr, false);
  double rawSeconds = 0.0, loadSeconds = 0.0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    // The file is read twice, once alone as the baseline and once as part of the load, so x_raw
    // compares reading, checking and building with reading alone.
    std::string raw = readFile(largest);
    benchmark::DoNotOptimize(raw.data());
    Clock::time_point t1 = Clock::now();
    std::string bytes = readFile(largest);
    auto result = engine::Pack::fromArchive(std::move(bytes), largest.filename().string());
    if (!result) {
      state.SkipWithError(result.error.c_str());
      break;
    }
    for (const auto& name : result.pack->templateNames())
      if (name.rfind("Game", 0) == 0)
        if (auto t = result.pack->findTemplate(name)) engine::instantiate(*t, holder);
    Clock::time_point t2 = Clock::now();
    rawSeconds += std::chrono::duration<double>(t1 - t0).count();
    loadSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.PauseTiming();
    // Going from the last child down keeps the lower indexes valid even if a child leaves the list
    // at once. The clean-up and the frame after it are not timed.
    for (size_t i = holder->childCount(); i > 0; --i) harness.world().destroy(holder->child(i - 1));
    harness.frame();
    state.ResumeTiming();
  }
  state.SetLabel(largest.filename().string() + ", " + std::to_string(size / 1024) + " KiB");
  double n = static_cast<double>(state.iterations());
  state.counters["raw_read_ms"] = rawSeconds / n * 1e3;
  state.counters["load_build_ms"] = loadSeconds / n * 1e3;
  state.counters["x_raw"] = rawSeconds > 0 ? loadSeconds / rawSeconds : 0.0;
}
BENCHMARK(BM_LoadAndBuildLargestPack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
