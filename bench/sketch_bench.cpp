// The scratch board's erase pass: a 1024 x 614 cover rubbed with a 64 x 64 soft brush along a
// 600-unit stroke queued in one frame (the fastest swipe a frame can carry), and the same
// stroke as ten pieces of 60. Target: under 1 ms per frame. Each iteration erases fresh cover
// (reset outside the timing), so every stamp really lowers alpha.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/render/texture.h"
#include "engine/scene/world.h"
#include "menus/sketch_game.h"

namespace {

std::shared_ptr<engine::Texture> softBrush(int side) {
  auto brush = engine::Texture::create(side, side, {1.f, 1.f, 1.f, 0.f}, true, "brush");
  float r = static_cast<float>(side) * 0.5f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r) / r;
      brush->setPixel(x, y, {1.f, 1.f, 1.f, d < 1.f ? 1.f - d * d : 0.f});
    }
  brush->apply();
  return brush;
}

void erase(benchmark::State& state, int pieces) {
  engine::World world;
  engine::SceneObject* holder = world.createObject("sketch", nullptr, false);
  auto* board = holder->addComponent<SketchGame>();
  auto cover = engine::Texture::create(1024, 614, {0.1f, 0.1f, 0.2f, 1.f}, true, "dark");
  board->sourceDarkTex = cover;
  board->maskTex = softBrush(64);
  board->darkPosition = {512.f, 307.f};
  holder->setActive(true);

  const engine::Vec2 from{212.f, 307.f}, to{812.f, 307.f};  // 600 units across the middle
  for (auto _ : state) {
    state.PauseTiming();
    board->_darkTex = engine::Texture::copy(*cover);
    for (int i = 0; i < pieces; ++i) {
      float t0 = static_cast<float>(i) / static_cast<float>(pieces);
      float t1 = static_cast<float>(i + 1) / static_cast<float>(pieces);
      board->_drawPositionList.push_back({engine::lerp(from, to, t0), engine::lerp(from, to, t1)});
    }
    state.ResumeTiming();
    board->drawPass();
  }
  benchmark::DoNotOptimize(board->_darkTex->drawnPixels());
  state.SetLabel("per frame");
}

void EraseOneStroke600(benchmark::State& state) {
  erase(state, 1);
}
BENCHMARK(EraseOneStroke600)->Unit(benchmark::kMicrosecond);

void EraseTenPieces60(benchmark::State& state) {
  erase(state, 10);
}
BENCHMARK(EraseTenPieces60)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
