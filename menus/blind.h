#pragma once
// The full-screen black blind that covers every change of screen or step: an instance of
// Util::blindPrefab, faded between transparent and opaque. The host, the games and the menus
// make theirs here.

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"

class Blind {
 public:
  static constexpr float kScale = 200.f;  // the blind sprite covers the design space at this
  static constexpr engine::Vec2 kDesignCentre{512.f, 307.f};

  // A black blind at `alpha` under `parent`; at local scale 200 (when `scaled`) and at the
  // design centre (when `centred`). None, with a log line, without a blind template.
  static engine::SceneObject* make(engine::SceneObject* parent, float alpha, bool scaled = true,
                                   bool centred = true);
  // What shows the blind: its sprite renderer, else its UI graphic; none without either.
  static engine::Component* shadeOf(engine::SceneObject* blind);
  // The blind's alpha to `alpha` over `duration` seconds (a dead tween without a blind).
  static engine::Tween& fadeTo(engine::SceneObject* blind, float alpha, float duration);
  // The fade as the next part of `sequence`; without a blind the same time passes, so the
  // steps after it keep their moments.
  static engine::Sequence& appendFade(engine::Sequence& sequence, engine::SceneObject* blind,
                                      float alpha, float duration);
  // Its sprite renderer's sorting order, when it has one.
  static void setSortingOrder(engine::SceneObject* blind, int order);
};
