#pragma once
// One step of the demo game that proves the host and the template headless: a tap anywhere
// earns the step's reward card, a sparkle closes the step and the template moves on. It takes
// its touches through the shared pump while its game takes touches.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "menus/game_default.h"
#include "menus/touch_pump.h"

class DemoStep : public engine::Component {
 public:
  std::string typeName() const override { return "DemoStep"; }

  void touchBegan();

  void onCreate() override;
  void onLateUpdate() override;

  int cardIdx = 0;  // the card this step hands out
  bool _isDone = false;
  engine::Ref<GameDefault> _game;
  TouchPump _pump;
};
