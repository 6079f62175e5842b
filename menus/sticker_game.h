#pragma once
// The sticker board: the child drags each sticker from the tray onto its outline. The owner
// switches it on, picks how it ends, and hears one event per placed sticker and one at the end.
//
// The board's late per-frame call runs after the game's in the same frame (execution order 10),
// so a game that switches the board on in its own press handler hands it that same press.

#include <memory>
#include <string>
#include <vector>

#include "core/success_event.h"
#include "core/success_event_with_game_obj.h"
#include "core/tween_id_default.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "menus/touch_pump.h"

// One layer of the board: the tray stickers, the copies that follow the finger, or the outlines.
struct StickerInfo {
  struct Info {
    std::shared_ptr<engine::Sprite> sprite;
    engine::Vec2 position;  // board-local design units
    // Made by the board for this entry; owners read it (to remove the placed copies, say).
    engine::Ref<engine::SceneObject> obj;
    bool isEnabled = false;  // a tray sticker: still on the tray
  };
  std::vector<Info> infoList;
  int orderInLayer = 0;
};

// The tray plate.
struct StickerBottomInfo {
  std::shared_ptr<engine::Sprite> sprite;  // none: the shared layer sprite stretched to `size`
  engine::Vec2 position;
  engine::Vec2 size;
  engine::Color color;
  int orderInLayer = 0;
};

class EndStickerEvent : public engine::Event<> {};

class StickerGame : public engine::Component {
 public:
  enum class EndType { NORMAL = 0, FAST = 1 };
  enum TweenId {
    START_SCALE_SEQUENCE = TweenIdDefault::Sticker,  // the wait before the hint
    MOVE_SCALE_ANIMATION,                            // a copy's pulse over its outline
    START_SCALE_ANIMATION,                           // the hint pulse of the tray stickers
    BACK_ANIMATION,                                  // sticker i's flight back: BACK_ANIMATION + i
  };

  static constexpr float kStartDelay = 0.1f;    // seconds from setPlayEnable(true)
  static constexpr float kFadeSeconds = 1.f;    // plate and tray, in and out
  static constexpr float kHintWait = 2.f;       // seconds after a release or the start
  static constexpr float kHintFirstWait = 3.f;  // seconds, plus kHintStagger per sticker
  static constexpr float kHintStagger = 0.1f;   // seconds between stickers
  static constexpr float kHintRestWait = 2.f;   // seconds, less kHintStagger per sticker
  static constexpr float kPulseSeconds = 0.2f;  // each half of a pulse
  static constexpr float kHintScale = 120.f;
  static constexpr float kPulseScale = 110.f;
  static constexpr float kStickerScale = 100.f;
  static constexpr float kDroppedScale = 90.f;  // a released copy that was pulsing
  static constexpr float kPickRadius = 150.f;   // design units, strictly below
  static constexpr float kPlaceRadius = 100.f;  // design units, at or below
  static constexpr float kLandSeconds = 0.5f;   // a placed copy fades in and bounces
  static constexpr float kOutlineFadeSeconds = 0.5f;
  static constexpr float kBackSeconds = 0.1f;   // a copy flies back to the tray
  static constexpr float kEndWait = 1.f;        // seconds after the last placement
  static constexpr float kParkedCopy = -500.f;  // where copies wait, on both axes
  static constexpr const char* kClickSound = "Sound/snd_click";
  static constexpr const char* kPlateMaterial = "Materials/stencil_mask2";

  std::string typeName() const override { return "StickerGame"; }
  int executionOrder() const override { return 10; }

  void setPlayEnable(bool isEnable);
  void setEndType(EndType type) { _endType = type; }
  void setEndFade(bool isFade) { _isEndFade = isFade; }
  void endStickerGame() { endStickerEvent.raise(); }

  void onCreate() override;
  void onLateUpdate() override;

  // --- set on the board's template ------------------------------------------------------
  StickerBottomInfo bottomInfo;
  StickerInfo startInfo;
  StickerInfo moveInfo;
  StickerInfo endInfo;

  EndStickerEvent endStickerEvent;
  SuccessEvent successStickerEvent;
  SuccessEventWithGameObj successStickerEventWithGameObj;

  // --- run-time state -------------------------------------------------------------------
  engine::Ref<engine::SceneObject> _bottomObj;
  bool _isTouchEnable = false;
  bool _isStart = false;
  bool _isBeginTouch = false;
  int _selectedIdx = -1;
  int _successCnt = 0;
  int _maxSuccessCnt = 0;
  bool _isEndFade = false;
  EndType _endType = EndType::NORMAL;

 private:
  void startBoard();
  void touchBegan();
  void touchMoved();
  void touchEnded();
  void placeSticker(int idx);
  void sendBack(int idx);
  void finishBoard();
  void startHintLater();
  void startScaleAnimation();
  void stopScaleAnimation();
  // The first tray sticker under p, else the nearest one within the pick radius; -1 for none.
  int pick(engine::Vec2 p) const;
  // Sticker i has a copy to drag (content may give fewer copies than tray stickers).
  bool pickable(int idx) const;
  bool hasOutline(int idx) const;
  engine::SceneObject* trayObj(int idx) const;
  engine::SceneObject* copyObj(int idx) const;
  engine::SceneObject* outlineObj(int idx) const;
  void showTouchEffect(engine::Vec2 p);
  engine::SpriteRenderer* addRenderer(engine::SceneObject* o,
                                      const std::shared_ptr<engine::Sprite>& sprite, int order);
  void buildLayer(StickerInfo& info, engine::SceneObject* parent, const char* prefix);

  engine::Ref<engine::SceneObject> _startParent, _moveParent, _endParent;
  // Delivers a release that came during a pause, so a dragged copy still lands or flies back.
  TouchPump _pump;
};
