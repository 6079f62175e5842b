// The runner's course played headless for its whole length, hands off, as the repair games end:
// every frame of the run timed on its own (the physics steps, the scroll, the stars raining on
// the pieces, the items, the birds and clouds), from the start to the end event.
// Target: p99 frame time under 0.5 ms. Reported: frames per second of wall time, the p50,
// p99 and worst frame.
//
//   build/bench/bench_repair_run

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "games/repair/repair_run_test_scene.h"

namespace {

void WholeRunHandsOff(benchmark::State& state) {
  std::vector<double> frameMs;
  double wallSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RepairRunTestScene s(static_cast<uint64_t>(state.iterations()) + 1);
    if (!s.ready()) {
      state.SkipWithError("the built packs repair_common and testrepairrun are missing");
      return;
    }
    s.h.frames(60);
    s.start();
    state.ResumeTiming();
    auto runStart = std::chrono::steady_clock::now();
    while (s.ended == 0 && frameMs.size() < 100000) {
      auto t0 = std::chrono::steady_clock::now();
      s.h.frame();
      auto t1 = std::chrono::steady_clock::now();
      frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    wallSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
  }
  if (frameMs.empty()) return;
  std::vector<double> sorted = frameMs;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double q) { return sorted[static_cast<size_t>(q * (sorted.size() - 1))]; };
  state.counters["frames"] = static_cast<double>(sorted.size());
  state.counters["fps_wall"] = static_cast<double>(sorted.size()) / wallSeconds;
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = sorted.back();
}
BENCHMARK(WholeRunHandsOff)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
