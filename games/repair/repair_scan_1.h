#pragma once
// The first scan, step 0 of every repair game: the broken vehicle, the mechanic and a scanner
// stand in the workshop; the child presses and holds the scanner until the scan runs through.
// Letting go too early rewinds it, and a new press resumes from where the rewind has got to.
// The scanner's object name is its state: "2" while scanning, "10" while rewinding, "1" once a
// rewind has finished (the template's own name before the first press).

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/render/rect.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "games/repair/repair_step.h"

class Repair_Scan_1 : public RepairStep {
 public:
  class EndRepairEvent_Scane_1 : public engine::Event<> {};
  enum TweenId { NONE = TweenIdDefault::Repair };

  static constexpr const char* kArrowTweenId = "Repair_Scan_1";
  static constexpr engine::Vec2 kArrowPosition{713.f, 350.f};
  static constexpr engine::Vec2 kWumiPosition{907.f, 185.f};
  static constexpr float kObjectScale = 100.f;
  static constexpr engine::Vec2 kRectOffset{-100.f, -200.f};  // from the arrow
  static constexpr engine::Vec2 kRectSize{200.f, 200.f};
  static constexpr float _stopDuration = 1.6f;   // seconds the scan must be held
  static constexpr float kComplaintDelay = 3.f;  // seconds after the narration
  static constexpr float kArrowJumpPower = 10.f;
  static constexpr float kArrowJumpSeconds = 0.5f;
  static constexpr float kEndDelay = 1.f;  // seconds from the big sparkle to the end event
  // The scanner's tracks.
  static constexpr int kScanTrack = 2, kResultTrack = 3, kResultLoopTrack = 4, kRewindTrack = 10;

  std::string typeName() const override { return "Repair_Scan_1"; }

  void setRepairGame();
  void startGame() override;
  void touchBegan();
  void touchEnded();
  engine::Event<>& endEvent() override { return endRepairEvent_Scane_1; }

  void onCreate() override;

  EndRepairEvent_Scane_1 endRepairEvent_Scane_1;
  engine::Ref<engine::SceneObject> scannerSpine;
  engine::Ref<engine::SceneObject> characterSpine;
  engine::Ref<engine::SceneObject> wumiSpine;
  engine::Ref<engine::SceneObject> arrowObj;
  engine::Rect _scannerRect;
  std::shared_ptr<engine::AudioClip> characterAudio;  // injected
  int _sndId = -1;

 protected:
  void pressed() override { touchBegan(); }
  void released() override { touchEnded(); }

 private:
  bool insideScanner(engine::Vec2 p) const;
  void scannerComplete(const engine::TrackEvent& e);
  void holdTimerDone();
  void succeed();

  engine::Ref<engine::Tween> _holdTimer;
  bool _isPlayable = false;  // the scanner can run its scan
};
