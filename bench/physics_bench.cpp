// Physics steps at the sizes the games reach, each one frame of exactly one 0.02 s step:
//   500 dynamic bodies settled on static ground (target: under 2 ms a step);
//   500 kinematic triggers moved by code every step across 200 static colliders, so that the
//   own overlap pass (the pairs Box2D skips) and the begin/end bookkeeping run (target: under
//   1 ms a step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace {

using namespace engine;

void step(World& world) {
  world.frame(kFixedStepSeconds);
}

void DynamicBodiesOnGround(benchmark::State& state) {
  World world;
  SceneObject* ground = world.createObject("ground");
  ground->setLocalPosition(Vec2{0, -50});
  ground->addComponent<BoxCollider>()->size = {4000, 100};
  for (int i = 0; i < 500; ++i) {
    SceneObject* o = world.createObject("star" + std::to_string(i));
    o->setLocalPosition(Vec2{-1900.f + 7.6f * i, 30.f + 40.f * (i % 5)});
    auto* body = o->addComponent<PhysicsBody>();
    body->gravityScale = 70.f;
    if (i % 2)
      o->addComponent<CircleCollider>()->radius = 12.f;
    else
      o->addComponent<BoxCollider>()->size = {20, 20};
  }
  for (int i = 0; i < 150; ++i) step(world);  // fallen and settled into piles
  for (auto _ : state) step(world);
  state.SetLabel("per step");
}
BENCHMARK(DynamicBodiesOnGround)->Unit(benchmark::kMicrosecond);

void KinematicTriggersAcrossStaticColliders(benchmark::State& state) {
  World world;
  for (int i = 0; i < 200; ++i) {
    SceneObject* o = world.createObject("physics" + std::to_string(i));
    o->setLocalPosition(Vec2{-1000.f + 100.f * (i % 20), -500.f + 100.f * (i / 20)});
    o->addComponent<BoxCollider>()->size = {60, 60};
  }
  std::vector<SceneObject*> movers;
  for (int i = 0; i < 500; ++i) {
    SceneObject* o = world.createObject("item" + std::to_string(i));
    o->addComponent<PhysicsBody>()->bodyType = BodyType::Kinematic;
    auto* c = o->addComponent<CircleCollider>();
    c->radius = 15.f;
    c->isTrigger = true;
    movers.push_back(o);
  }
  uint64_t n = 0;
  auto move = [&] {
    // Each drifts along its own row, in and out of the static colliders.
    ++n;
    for (size_t i = 0; i < movers.size(); ++i) {
      float x = -1000.f + std::fmod(7.f * static_cast<float>(n) + 37.f * i, 2000.f);
      movers[i]->setLocalPosition(Vec2{x, -500.f + 2.f * static_cast<float>(i)});
    }
  };
  for (int i = 0; i < 20; ++i) {
    move();
    step(world);
  }
  for (auto _ : state) {
    move();
    step(world);
  }
  state.SetLabel("per step, moves included");
}
BENCHMARK(KinematicTriggersAcrossStaticColliders)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
