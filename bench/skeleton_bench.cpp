// 200 skeletons of 30 bones, each playing two tracks: the animation phase's cost per frame
// (advance, events, pose, world transforms). Target: under 1 ms a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/scene/world.h"
#include "engine/skeleton/skeleton_animation.h"

namespace {

// A tree of 30 bones (a spine of 10, each with two limbs), a slot on every bone, and two
// animations that key every bone: "walk" (rotate and translate) and "breathe" (scale).
std::string rigJson() {
  std::string bones = R"({"name": "b0"})";
  std::string slots;
  std::string walk, breathe;
  for (int i = 1; i < 30; ++i) {
    int parent = i < 10 ? i - 1 : (i - 10) / 2;
    bones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" +
             std::to_string(parent) + R"(", "x": 0.1, "y": 0.2, "rotation": 5})";
  }
  for (int i = 0; i < 30; ++i) {
    std::string b = "b" + std::to_string(i);
    if (i) slots += ", ";
    slots += R"({"name": ")" + b + R"(", "bone": ")" + b +
             R"(", "attachment": "a", "attachments": {"a": {"width": 0.2, "height": 0.3}}})";
    if (i) walk += ", ", breathe += ", ";
    walk += "\"" + b + R"(": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.25, "angle": 15},
              {"time": 0.5, "angle": 0}, {"time": 0.75, "angle": -15}, {"time": 1, "angle": 0}],
              "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0.05, "y": 0.1},
              {"time": 1, "x": 0, "y": 0}]})";
    breathe += "\"" + b + R"(": {"scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1.3, "x": 1.1,
              "y": 0.9}, {"time": 2.667, "x": 1, "y": 1}]})";
  }
  return R"({"bones": [)" + bones + R"(], "slots": [)" + slots +
         R"(], "animations": {"walk": {"bones": {)" + walk + R"(}}, "breathe": {"bones": {)" +
         breathe + "}}}}";
}

void TwoHundredSkeletonsTwoTracks(benchmark::State& state) {
  auto data = engine::parseSkeletonData(rigJson()).data;
  if (!data) {
    state.SkipWithError("the benchmark rig did not load");
    return;
  }
  engine::World world;
  auto* root = world.createObject("root");
  for (int i = 0; i < 200; ++i) {
    auto* o = root->addChild("skeleton" + std::to_string(i));
    o->setLocalScale(100.f);
    auto* s = o->addComponent<engine::SkeletonAnimation>(data);
    s->setAnimation(0, "walk", true, 0.01f * static_cast<float>(i));
    s->setAnimation(1, "breathe", true);
    s->onComplete.add([](const engine::TrackEvent&) {});
  }
  world.frame();
  for (auto _ : state) world.frame();
  state.SetLabel("per frame");
}
BENCHMARK(TwoHundredSkeletonsTwoTracks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
