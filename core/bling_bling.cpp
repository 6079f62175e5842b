/*
 * Creates a burst of sparkle sprites under one object, gives each its own tween sequence, and
 * destroys the object when the last one has finished. playBlingBling() places the object, starts
 * the sound, derives a count from the area and passes it to one of two players. These raise
 * _particlesLeft for each particle actually made, and particleDone() lowers it at the end of a
 * sequence. The templates come from onCreate(), which must have run before a burst is played.
 */
#include "core/bling_bling.h"

#include <cmath>
#include <utility>

#include "core/sound_manager.h"
#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/log/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"

RUMO_COMPONENT(BlingBling) {}

namespace {

// The sine of 45 degrees, which gives the diagonals the same length of 1 as the straight
// directions.
constexpr float kDiagonal = 0.70710677f;
const engine::Vec2 kDirections[] = {
    {-1.f, 0.f},
    {1.f, 0.f},
    {0.f, 1.f},
    {0.f, -1.f},
    {kDiagonal, kDiagonal},
    {kDiagonal, -kDiagonal},
    {-kDiagonal, kDiagonal},
    {-kDiagonal, -kDiagonal},
};

}  // namespace

void BlingBling::onCreate() {
  auto& content = world().service<engine::Content>();
  // A template that is already set is kept, so a different one can be supplied beforehand.
  if (!_blingPrefab) _blingPrefab = content.loadTemplate(kBlingPath);
  if (!_twinklePrefab) _twinklePrefab = content.loadTemplate(kTwinklePath);
  object().setLocalScale(1.f);
  engine::log("awake scale");
}

void BlingBling::setLocalScale(float scale) {
  object().setLocalScale(engine::Vec3{scale, scale, object().localScale().z});
  engine::log("setLocalScale scale");
}

void BlingBling::suffle(std::vector<engine::Vec2>& arr) {
  auto& random = engine::World::current().random();
  int n = static_cast<int>(arr.size());
  for (int i = 0; i < n; ++i) {
    // The range includes i itself, so an element may stay where it is. An empty list never enters
    // the loop.
    int j = random.intClosed(i, n - 1);
    std::swap(arr[static_cast<size_t>(i)], arr[static_cast<size_t>(j)]);
  }
}

// Counts started cells, so even a zero size gives one. For 120 by 80 and a factor of 0.4: (1 + 1)
// * (2 + 1) = 6 cells, 6 * 0.4 = 2.4, rounded up to 3.
int BlingBling::twinkleCount(engine::Vec2 size, float cntVal) {
  float cells =
      (std::floor(size.y / kTwinkleCell) + 1.f) * (std::floor(size.x / kTwinkleCell) + 1.f);
  return static_cast<int>(std::ceil(cells * cntVal));
}

// Two extra rows and columns instead of one: 140 by 70 gives (1 + 2) * (2 + 2) = 12 cells, and a
// factor of 0.5 makes 6.
int BlingBling::blingCount(engine::Vec2 size, float cntVal) {
  float cells = (std::floor(size.y / kBlingCell) + 2.f) * (std::floor(size.x / kBlingCell) + 2.f);
  return static_cast<int>(std::ceil(cells * cntVal));
}

// A type other than 1 or 2 only moves the object. For type 2 the delay applies to the sound, while
// the blings draw their own short waits.
void BlingBling::playBlingBling(engine::Vec2 position, engine::Vec2 size, int type,
                                int orderInLayer, float scaleVal, float delay, float cntVal) {
  object().setLocalPosition(position);
  if (type == 1) {
    SoundManager::getInstance().playEffect(kTwinkleSound, delay, false, 1.f);
    int n = twinkleCount(size, cntVal);
    if (n < 1) return;  // nothing to show; the empty object stays
    playTwinkles(size, orderInLayer, scaleVal, delay, n);
  } else if (type == 2) {
    SoundManager::getInstance().playEffect(kBlingSound, delay, false, 1.f);
    int n = blingCount(size, cntVal);
    playBlings(size, orderInLayer, scaleVal, n);
  }
}

engine::SpriteRenderer* BlingBling::makeParticle(const engine::TemplateRef& prefab,
                                                 engine::Vec2 position, float scale,
                                                 int orderInLayer) {
  if (!prefab) return nullptr;
  engine::InstantiateOptions options;
  options.localPosition = engine::Vec3{position, 0.f};
  options.localScale = engine::Vec3{scale, scale, 1.f};
  engine::SceneObject* particle = engine::instantiate(*prefab, &object(), options);
  auto* renderer = particle ? particle->getComponent<engine::SpriteRenderer>() : nullptr;
  if (!renderer) {
    engine::log("BlingBling: a particle without a sprite renderer");
    // The caller gets null and skips this particle, so no sequence would ever clear the instance
    // away.
    if (particle) world().destroy(particle);
    return nullptr;
  }
  // Starts invisible, so nothing shows during the wait before its sequence raises the alpha.
  renderer->color = {1.f, 1.f, 1.f, 0.f};
  renderer->sortingOrder = orderInLayer;
  return renderer;
}

void BlingBling::particleDone(engine::SceneObject* particle) {
  if (!particle) return;
  world().destroy(particle);
  if (--_particlesLeft == 0) world().destroy(&object());
}

void BlingBling::playTwinkles(engine::Vec2 size, int orderInLayer, float scaleVal, float delay,
                              int count) {
  // Twinkle i takes i * step seconds to fade in, so they light up one after another. The tenth
  // needs 0.27 s in a narrow area and 0.09 s in a wide one.
  bool small = size.x < 300.f;
  float step = small ? 0.03f : 0.01f;
  float endAlpha = small ? 0.3f : 0.2f;
  auto& random = world().random();
  // A twentieth of the size, rounded down, times a draw of up to 20.48 covers the area. For a
  // width of 200 the grid is 10, so x runs from 0 to 204.8 and, after centring, from -100 to
  // 104.8.
  engine::Vec2 grid{std::floor(size.x * 0.05f), std::floor(size.y * 0.05f)};
  for (int i = 0; i < count; ++i) {
    float r1 = random.realClosed(0.f, 20.48f);
    float r2 = random.realClosed(0.f, 20.48f);
    float r3 = random.realClosed(0.f, 5.f);
    engine::Vec2 at = engine::Vec2{r1 * grid.x, r2 * grid.y} - size / 2.f;
    // The draw from 0 to 5 becomes a factor between 0.3 and 0.8.
    float scale = (r3 * 0.1f + 0.3f) * kParticleScale * scaleVal;
    engine::SpriteRenderer* twinkle = makeParticle(_twinklePrefab, at, scale, orderInLayer);
    if (!twinkle) continue;
    ++_particlesLeft;
    // The callbacks run later, when the sprite may be gone, so they hold references they can test
    // instead of raw pointers.
    engine::Ref<engine::SpriteRenderer> ref(twinkle);
    engine::SceneObject* particle = &twinkle->object();
    engine::Ref<engine::SceneObject> done(particle);
    engine::sequence()
        .appendInterval(delay)
        .append(engine::fadeTo(twinkle, 1.f, static_cast<float>(i) * step))
        .appendCallback([ref, endAlpha] {
          if (ref) ref->setAlpha(endAlpha);
        })
        .appendCallback([this, done] { particleDone(done.get()); })
        .setOwner(&object());
  }
  // If no particle could be made, no callback will ever count down to zero, so the object is
  // removed here.
  if (_particlesLeft == 0) world().destroy(&object());
}

void BlingBling::playBlings(engine::Vec2 size, int orderInLayer, float scaleVal, int count) {
  std::vector<engine::Vec2> directions(std::begin(kDirections), std::end(kDirections));
  // The shuffle draws random numbers even when the count is below 1; moving it under that check
  // would change the draws that follow.
  suffle(directions);
  if (count < 1) return;
  auto& random = world().random();
  engine::Vec2 spread = size * 0.9f;
  for (int i = 0; i < count; ++i) {
    // The first eight blings all take different directions; the ninth starts again with the first.
    engine::Vec2 d = directions[static_cast<size_t>(i % 8)];
    int a = random.intClosed(0, 2);
    int b = random.intClosed(0, 2);
    // Each draw of 0, 1 or 2 shifts its axis by -0.1, 0 or 0.1. With direction (1, 0), a = 2, b =
    // 0 and a size of 100 by 100, the target is (1.1 * 90, -0.1 * 90) = (99, -9).
    engine::Vec2 offset{static_cast<float>(a - 1) / 10.f, static_cast<float>(b - 1) / 10.f};
    engine::Vec2 target{(d.x + offset.x) * spread.x, (d.y + offset.y) * spread.y};
    int c = random.intClosed(0, 2);
    // The size factor is 0.6, 0.7 or 0.8.
    float scale = kParticleScale * scaleVal * (0.7f + static_cast<float>(c - 1) / 10.f);
    int e = random.intClosed(0, 2);
    float turn = random.intClosed(0, 1) == 0 ? 180.f : -180.f;
    engine::SpriteRenderer* bling = makeParticle(_blingPrefab, {0.f, 0.f}, scale, orderInLayer);
    if (!bling) continue;
    ++_particlesLeft;
    engine::Ref<engine::SpriteRenderer> ref(bling);
    engine::SceneObject* particle = &bling->object();
    engine::Ref<engine::SceneObject> done(particle);
    // Dividing by a fixed speed lets far targets take longer: a length of 100 takes 0.5 s. The
    // joined turn has the same duration, so both end together before the particle is removed.
    float flight = target.length() / kBlingSpeed;
    engine::sequence()
        .appendInterval(static_cast<float>(e) / 10.f)
        .appendCallback([ref] {
          if (ref) ref->setAlpha(1.f);
        })
        .append(engine::moveTo(particle, target, flight))
        .join(engine::rotateTo(particle, turn, flight, engine::RotateMode::Relative))
        .appendCallback([this, done] { particleDone(done.get()); })
        .setOwner(&object());
  }
  if (_particlesLeft == 0) world().destroy(&object());
}
