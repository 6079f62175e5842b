/*
 * Chains a blind's fades and the caller's two callbacks into one sequence, so that with a delay of
 * 0.5 s onCovered runs at 1.5 s and onCleared at 2.5 s.
 */
#include "menus/step_transition.h"

#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "menus/blind.h"

engine::Sequence& StepTransition::play(engine::SceneObject* parent, std::function<void()> onCovered,
                                       std::function<void()> onCleared, const Options& options) {
  // Made transparent at once, so nothing shows while an earlier delay runs.
  engine::SceneObject* blind = Blind::make(parent, 0.f, options.scaled, options.centred);
  Blind::setSortingOrder(blind, 0);
  // The callbacks hold a ref, not the pointer, because the blind may be gone by the time they run,
  // for instance when onCleared removes its parent.
  engine::Ref<engine::SceneObject> blindRef = blind;
  engine::Sequence& seq = engine::sequence();
  if (options.delay > 0.f) seq.appendInterval(options.delay);
  Blind::appendFade(seq, blind, 0.f, 0.f);
  seq.appendCallback([blindRef] { Blind::setSortingOrder(blindRef.get(), kCoverOrder); });
  Blind::appendFade(seq, blind, 1.f, kFadeInSeconds);
  seq.appendCallback([onCovered = std::move(onCovered)] {
    if (onCovered) onCovered();
  });
  Blind::appendFade(seq, blind, 0.f, kFadeOutSeconds);
  seq.appendCallback([blindRef, onCleared = std::move(onCleared)] {
    if (onCleared) onCleared();
    if (engine::SceneObject* b = blindRef.get()) engine::World::current().destroy(b);
  });
  return seq;
}
