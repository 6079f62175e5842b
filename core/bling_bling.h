#pragma once
// The sparkle burst that rewards a correct touch or a finished task: twinkles that light up
// over an area (type 1) or blings that fly out in eight directions (type 2). One burst per
// object; the object removes itself after its last particle.

#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/math/math.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"

class BlingBling : public engine::Component {
 public:
  static constexpr const char* kBlingPath = "default/Prefabs/bling";
  static constexpr const char* kTwinklePath = "default/Prefabs/twinkle";
  static constexpr const char* kTwinkleSound = "Sound/twinkle_1";
  static constexpr const char* kBlingSound = "Sound/twinkle_2";
  static constexpr float kTwinkleCell = 50.f;  // design units of area per twinkle row/column
  static constexpr float kBlingCell = 70.f;
  static constexpr float kBlingSpeed = 200.f;  // design units per second
  static constexpr float kParticleScale = 100.f;

  std::string typeName() const override { return "BlingBling"; }

  void playBlingBling(engine::Vec2 position, engine::Vec2 size, int type, int orderInLayer,
                      float scaleVal, float delay, float cntVal);
  void setLocalScale(float scale);
  // Shuffles in place: element i swaps with one drawn from i to the end.
  static void suffle(std::vector<engine::Vec2>& arr);

  // The particle counts of a burst over `size` (before the count factor's ceiling is taken).
  static int twinkleCount(engine::Vec2 size, float cntVal);
  static int blingCount(engine::Vec2 size, float cntVal);

  void onCreate() override;

  engine::TemplateRef _blingPrefab;
  engine::TemplateRef _twinklePrefab;

 private:
  void playTwinkles(engine::Vec2 size, int orderInLayer, float scaleVal, float delay, int count);
  void playBlings(engine::Vec2 size, int orderInLayer, float scaleVal, int count);
  // A particle under this object: white, transparent, at the sorting order; none without a
  // template or a sprite renderer on it.
  engine::SpriteRenderer* makeParticle(const engine::TemplateRef& prefab, engine::Vec2 position,
                                       float scale, int orderInLayer);
  void particleDone(engine::SceneObject* particle);

  int _particlesLeft = 0;
};
