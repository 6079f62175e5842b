// The frame loop with 10,000 objects, each with one component that has per-frame and late
// calls: the cost of one frame of the scene core.
#include <benchmark/benchmark.h>

#include "engine/scene/world.h"

namespace {

class Ticker : public engine::Component {
 public:
  void onUpdate() override { ++ticks; }
  void onLateUpdate() override { ++ticks; }
  int ticks = 0;
};

void FrameLoop10kObjects(benchmark::State& state) {
  engine::World world;
  auto* root = world.createObject("root");
  for (int i = 0; i < 10000; ++i) root->addChild("o" + std::to_string(i))->addComponent<Ticker>();
  world.frame();
  for (auto _ : state) world.frame();
  state.SetLabel("per frame");
}
BENCHMARK(FrameLoop10kObjects)->Unit(benchmark::kMicrosecond);

void IdleSixtySeconds(benchmark::State& state) {
  for (auto _ : state) {
    engine::World world;
    world.createObject("idle");
    for (int i = 0; i < 3600; ++i) world.frame();
  }
}
BENCHMARK(IdleSixtySeconds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
