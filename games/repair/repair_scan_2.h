#pragma once
// The second scan, the step before the run: the child first puts the repaired vehicle's
// stickers on the step's own sticker board; the vehicle cheers, the scanner button and the scan
// display slide in, and the child holds the button to lower the display at a steady speed
// (letting go stops it, pressing again goes on). When the display arrives the result shows.

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "games/repair/repair_step.h"
#include "menus/sticker_game.h"

class Repair_Scan_2 : public RepairStep {
 public:
  class EndRepairEvent_Scane_2 : public engine::Event<> {};
  enum TweenId { NONE = TweenIdDefault::Repair, DISPLAY_MOVE };

  static constexpr engine::Vec2 kButtonStart{0.f, -100.f};
  static constexpr float kSlideSeconds = 1.f;
  static constexpr float kButtonY = 0.f;           // after the slide
  static constexpr float kDisplayStartY = 790.f;   // after the slide
  static constexpr float kDisplayFromTop = 254.f;  // where the display arrives, below the top
  static constexpr float kDisplaySpeed = 100.f;    // design units per second while held
  static constexpr float kReleaseLift = 5.f;       // design units up at each release
  static constexpr float kReleaseLiftSeconds = 0.1f;
  static constexpr float kPressRadius = 100.f;  // around the button's "normal", inclusive
  static constexpr float kEndDelay = 3.f;       // seconds from the big sparkle to the end
  static constexpr int kCheerTrack = 2;
  static constexpr int kCheerLoops = 2;  // the cheer's loops before the scan slides in
  static constexpr int kResultTrack = 1, kResultLoopTrack = 2;

  std::string typeName() const override { return "Repair_Scan_2"; }

  void setRepairGame();
  void startGame() override;
  void endStickerEvent();
  void touchBegan();
  void touchEnded();
  engine::Event<>& endEvent() override { return endRepairEvent_Scane_2; }

  void onCreate() override;

  EndRepairEvent_Scane_2 endRepairEvent_Scane_2;
  engine::Ref<StickerGame> stickerGame;
  engine::Ref<engine::SceneObject> characterSpine;
  engine::Ref<engine::SceneObject> displayObj;
  engine::Ref<engine::SceneObject> buttonObj;
  std::shared_ptr<engine::AudioClip> snd_yaho;  // injected
  float jumpDelay = 0.f;                        // injected, seconds
  bool isTazo = false;                          // injected
  int _sndId = -1;

 protected:
  void pressed() override { touchBegan(); }
  void released() override { touchEnded(); }

 private:
  engine::SceneObject* displaySprite() const;
  engine::SceneObject* buttonChild(const char* name) const;
  void showPressed(bool pressed);
  void cheerComplete(const engine::TrackEvent& e);
  void slideIn();
  void scanResult();
  void resultShown();
  void succeed();

  bool _isPlayable = false;     // the display can be lowered
  bool _isStickerDone = false;  // the board's end came
  bool _isResultShown = false;  // the result animation completed
};
