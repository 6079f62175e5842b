// A 1024 x 614 frame in the software renderer: 500 sprites (some turned, some translucent)
// and 20 Korean text labels on a canvas. Target: under 8 ms per frame.
// Also the pixel work of one flashlight drag frame on a 1024 x 614 cover.

#include <benchmark/benchmark.h>

#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace {

void BM_RenderFrame(benchmark::State& state) {
  engine::World world;
  engine::Random& random = world.random();
  random.setSeed(7);
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
  for (int i = 0; i < 8; ++i) {
    auto t = engine::Texture::create(64, 64, {0.2f + 0.1f * i, 0.5f, 1.f - 0.1f * i, 1.f});
    // A transparent corner, as placeholder shapes have.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) t->setPixel(x, y, {0, 0, 0, 0});
    t->apply();
    sprites.push_back(engine::Sprite::whole(t));
  }
  for (int i = 0; i < 500; ++i) {
    auto* o = world.createObject("sprite");
    o->setLocalPosition(
        engine::Vec3{random.realClosed(-480.f, 480.f), random.realClosed(-280.f, 280.f), 0});
    o->setLocalScale(100.f);
    if (i % 10 == 0) o->setLocalRotationZ(random.realClosed(0.f, 360.f));
    auto* r = o->addComponent<engine::SpriteRenderer>();
    r->sprite = sprites[static_cast<size_t>(i) % sprites.size()];
    r->sortingOrder = i % 7;
    if (i % 4 == 0) r->color.a = 0.6f;
  }
  auto* canvasObject = world.createObject("Canvas");
  canvasObject->addComponent<engine::ui::Canvas>()->sortingOrder = 90;
  for (int i = 0; i < 20; ++i) {
    auto* o = world.createObject("label", canvasObject);
    auto* text = o->addComponent<engine::ui::Text>();
    text->rectTransform().setSize({300, 60});
    text->rectTransform().setAnchoredPosition({-400.f + 40.f * i, -250.f + 25.f * i});
    text->text = "컨텐츠를 다운로드합니다 " + std::to_string(i);
    text->fontSize = 24;
    text->color = {0, 0, 0, 1};
  }
  auto& renderer = world.service<engine::Renderer>();
  renderer.drawNow();  // the labels' pictures are made once
  for (auto _ : state) benchmark::DoNotOptimize(renderer.drawNow().rgba.data());
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

// The flashlight's pixel budget per drag frame: the whole 1024 x 614 cover restored, a
// 244 x 244 block read, changed and written, one apply.
void BM_CoverRestoreAndHole(benchmark::State& state) {
  auto cover = engine::Texture::create(1024, 614, {0, 0, 0, 0.9f});
  const auto origin = cover->getPixels();
  int frame = 0;
  for (auto _ : state) {
    cover->setPixels(origin);
    int tx = (frame++ * 7) % (1024 - 244), ty = 100;
    auto block = cover->getPixels(tx, ty, 244, 244);
    for (auto& c : block) c.a = 1.f - c.a;
    cover->setPixels(tx, ty, 244, 244, block);
    cover->apply();
  }
}
BENCHMARK(BM_CoverRestoreAndHole)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
