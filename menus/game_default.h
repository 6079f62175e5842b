#pragma once
// The game template: the lifecycle every game class follows, in its plainest form. The host's
// start event starts a play; the play builds its step objects, runs them one after the other
// with the blind between steps and hands the screen back to the host's ending after the last;
// a per-frame pump turns touches into the touch handlers.

#include <string>
#include <vector>

#include "core/tween_id_default.h"
#include "engine/content/template.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "menus/touch_pump.h"

class GameDefault : public engine::Component {
 public:
  enum class CALL_TYPE { START_GAME = 0, NEXT_STEP = 1 };
  enum TweenId { NONE = TweenIdDefault::InGame };

  static constexpr float kStartDelay = 1.f;    // initGame to touch on
  static constexpr float kEndDelay = 1.f;      // the last step to endGame
  static constexpr float kCleanUpDelay = 1.f;  // endGame to the last step's removal

  std::string typeName() const override { return "GameDefault"; }

  void startGame();
  void initGame();
  void makeStep(int /*step*/) {}
  void callBackWithType(CALL_TYPE type);
  void endGame();
  void touchBegan() {}
  void touchMoved() {}
  void touchEnded();

  void onCreate() override;
  void onLateUpdate() override;

  // From the template.
  engine::Ref<engine::SceneObject> anchor;
  std::vector<engine::TemplateRef> gameObjPrefabList;

  engine::Vec2 _designSize{1024.f, 614.f};
  bool _isTouchEnable = false;
  bool _isUpdateEnable = false;
  bool _isBeginTouch = false;
  int _successCnt = 0;
  std::vector<engine::Ref<engine::SceneObject>> _gameObjList;
  int _step = 0;
  TouchPump _pump;
};
