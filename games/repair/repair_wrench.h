#pragma once
// The wrench: the child tightens a row of nuts. The wrench sits on one nut at a time; the
// child grabs its handle and pulls it clockwise until the nut has made a full turn, then the
// wrench moves on to the next nut, in an order drawn anew at every play. Each nut carries a
// dark shade that thins as it turns.

#include <memory>
#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/ref.h"
#include "engine/tween/sequence.h"
#include "games/repair/repair_step.h"

class Repair_Wrench : public RepairStep {
 public:
  class EndRepairEvent_Rench : public engine::Event<> {};
  enum TweenId { NONE = TweenIdDefault::Repair, WRENCH_FADE, ARROW_FADE };

  static constexpr float kNutScale = 100.f;
  static constexpr engine::Color kShadeColor{30.f / 255.f, 30.f / 255.f, 30.f / 255.f,
                                             100.f / 255.f};
  static constexpr float kShadeAlpha = 100.f;  // the shade's alpha before a turn, of 255
  static constexpr engine::Vec2 kArrowOffset{64.f, -108.f};  // from the nut
  static constexpr float kFadeSeconds = 0.5f;                // the wrench and the arrow, in and out
  static constexpr float kGrabRadius = 70.f;  // design units from the grab point, inclusive
  static constexpr float kArrowShownAlpha = 0.1f;
  static constexpr float kDegreesPerRadian = 57.29578f;
  static constexpr float kMaxPull = 90.f;      // degrees; a pull must be above 0 and below this
  static constexpr float kFullTurn = 360.f;    // degrees
  static constexpr float kSparkleWait = 0.5f;  // after the last wrench fade
  static constexpr float kEndDelay = 1.f;      // from the big sparkle to the end event

  std::string typeName() const override { return "Repair_Wrench"; }

  void startGame() override;
  void setWrench();
  void touchBegan();
  void touchMoveed();
  engine::Event<>& endEvent() override { return endRepairEvent_Rench; }

  void onCreate() override;

  EndRepairEvent_Rench endRepairEvent_Rench;
  engine::Ref<engine::SceneObject> wrenchObj;
  engine::Ref<engine::SceneObject> arrowObj;
  engine::Ref<engine::SceneObject> wrenchPointObj;
  std::vector<engine::Vec2> nutPositionList;
  int nutSortOrder = 1;
  std::shared_ptr<engine::Sprite> wrenchSprite;
  std::shared_ptr<engine::Sprite> nutSprite;
  std::shared_ptr<engine::Sprite> arrowSprite;
  float rotateSum = 0.f;  // degrees the current nut has turned
  std::vector<engine::Ref<engine::SceneObject>> _nutObjList;
  int _successCnt = 0;

 protected:
  void pressed() override { touchBegan(); }
  void held() override { touchMoveed(); }
  void released() override { _isBeginTouch = false; }

 private:
  engine::SceneObject* anchor() const;
  // The grab point in the step's space: it is a child of the anchor and turns with it.
  engine::Vec2 grabPoint() const;
  engine::SpriteRenderer* wrenchRenderer() const;
  engine::SpriteRenderer* arrowRenderer() const;
  void nutDone();
  // The close after the last nut: the wrench fades, the big sparkle, the end event.
  void finish(engine::Sequence& sequence);

  bool _isPlayable = false;  // a wrench on an anchor with a grab point
};
