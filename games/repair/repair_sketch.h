#pragma once
// The scratch cleaning, a step of every repair game: the child rubs the dirt off the vehicle's
// picture on a scratch board while a face on the step reacts, one animation while the finger
// is down and another when it is lifted. When the board has been rubbed enough the rest of
// the dirt goes at once and the step ends.

#include <string>

#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "games/repair/repair_step.h"
#include "menus/sketch_game.h"

class Repair_Sketch : public RepairStep {
 public:
  class EndRepairEvent_Sketch : public engine::Event<> {};
  enum TweenId { NONE = TweenIdDefault::Repair };

  static constexpr engine::Vec2 kBackgroundPosition{512.f, 307.f};
  static constexpr float kBackgroundScale = 100.f;

  std::string typeName() const override { return "Repair_Sketch"; }

  void setRepairGame();
  void startGame() override;
  void endSketchEvent();
  void touchBegan();
  void touchEnded();
  engine::Event<>& endEvent() override { return endRepairEvent_Sketch; }

  void onCreate() override;

  EndRepairEvent_Sketch endRepairEvent_Sketch;
  engine::Ref<SketchGame> sketchGame;
  engine::Ref<engine::SceneObject> faceSpine;

 protected:
  void pressed() override { touchBegan(); }
  void released() override { touchEnded(); }

 private:
  bool _isSketchDone = false;
};
