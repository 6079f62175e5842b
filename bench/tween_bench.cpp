// The tween phase under load: 10,000 running float tweens (and the same with tweeny, the peer,
// for the ratio), 10,000 moves of objects, 1,000 sequences of five steps, and making and killing
// 10,000 tweens by id. Target: under 1 ms per frame for 10,000 tweens, within 1.5x of tweeny per
// plain float tween.
#include <benchmark/benchmark.h>
#include <tweeny.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/tween/tweens.h"

namespace {

constexpr int kTweens = 10000;
constexpr float kLong = 1e6f;  // seconds: long enough never to end inside a run

// One tween phase, as the frame loop runs it (frame time set by one real frame first).
void updateLoop(benchmark::State& state, engine::World& world) {
  world.frame();
  auto& service = world.service<engine::TweenService>();
  for (auto _ : state) service.update();
  state.SetLabel("per frame");
}

void FloatTweens10k(benchmark::State& state) {
  engine::World world;
  std::vector<float> values(kTweens, 0.f);
  for (auto& v : values) {
    float* p = &v;
    engine::tweenTo([p] { return *p; }, [p](float x) { *p = x; }, 1.f, kLong);
  }
  updateLoop(state, world);
  benchmark::DoNotOptimize(values.data());
}
BENCHMARK(FloatTweens10k)->Unit(benchmark::kMicrosecond);

void TweenyFloatTweens10k(benchmark::State& state) {
  using Tween = tweeny::tween<float>;
  std::vector<Tween> tweens;
  tweens.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i)
    tweens.push_back(tweeny::from(0.f).to(1.f).during(static_cast<uint32_t>(kLong * 1000)));
  std::vector<float> values(kTweens, 0.f);
  for (auto _ : state) {
    for (int i = 0; i < kTweens; ++i) values[i] = tweens[i].step(16);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(values.data());
  state.SetLabel("per frame");
}
BENCHMARK(TweenyFloatTweens10k)->Unit(benchmark::kMicrosecond);

void MoveTweens10k(benchmark::State& state) {
  engine::World world;
  auto* root = world.createObject("root");
  for (int i = 0; i < kTweens; ++i)
    engine::moveTo(root->addChild("o" + std::to_string(i)), {100, 50}, kLong);
  updateLoop(state, world);
}
BENCHMARK(MoveTweens10k)->Unit(benchmark::kMicrosecond);

void Sequences1kOfFiveSteps(benchmark::State& state) {
  engine::World world;
  auto* root = world.createObject("root");
  for (int i = 0; i < 1000; ++i) {
    auto* o = root->addChild("o" + std::to_string(i));
    engine::sequence()
        .append(engine::moveTo(o, {10, 0}, 0.5f))
        .append(engine::scaleTo(o, 2.f, 0.5f))
        .appendCallback([] {})
        .append(engine::rotateTo(o, 360.f, 0.5f))
        .append(engine::moveTo(o, {0, 0}, 0.5f))
        .setLoops(-1);
  }
  updateLoop(state, world);
}
BENCHMARK(Sequences1kOfFiveSteps)->Unit(benchmark::kMicrosecond);

void MakeAndKill10kById(benchmark::State& state) {
  engine::World world;
  std::vector<float> values(kTweens, 0.f);
  for (auto _ : state) {
    for (int i = 0; i < kTweens; ++i) {
      float* p = &values[i];
      engine::tweenTo([p] { return *p; }, [p](float x) { *p = x; }, 1.f, 1.f).setId(i);
    }
    for (int i = 0; i < kTweens; ++i) engine::killTweens(i);
  }
  state.SetLabel("10,000 made and killed");
}
BENCHMARK(MakeAndKill10kById)->Unit(benchmark::kMillisecond);

// Prints the runs as usual, then ours against the peer.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // One figure per benchmark: the mean of repetitions when asked for, else the run itself.
    for (const auto& run : runs) {
      bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
      if (mean || (run.run_type == Run::RT_Iteration && run.iterations > 0))
        perIteration_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ours = perIteration_.find("FloatTweens10k");
    auto peer = perIteration_.find("TweenyFloatTweens10k");
    if (ours == perIteration_.end() || peer == perIteration_.end() || peer->second <= 0) return;
    std::printf(
        "\n10,000 float tweens per frame: rumo %.1f us, tweeny %.1f us, ratio %.2f "
        "(target: at most 1.50, and under 1000 us)\n",
        ours->second, peer->second, ours->second / peer->second);
  }

 private:
  std::map<std::string, double> perIteration_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
