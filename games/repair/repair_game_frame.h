#pragma once
// The frame all ten repair games run: a workshop visit of fixed steps. The host's start event
// builds the play (every step object from the game's templates, then the holder of the run
// with the shared runner and the game's vehicle); each step is bound as it comes (its end
// listened to, the game's values written into it), started a second after the play is built
// or when the blind of its step change has gone, and rewarded with its card when it ends; the
// music changes at the steps that carry a track. After the run the music fades and the host's
// ending comes. Each game class derives from it with its table and adds its own scenes.
//
// A step change only ever comes from the step that is current, once: an end that arrives
// twice, late, or from a step already left changes nothing.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/sound_object.h"
#include "core/tween_id_default.h"
#include "engine/content/template.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/sequence.h"
#include "games/repair/repair_game_table.h"
#include "games/repair/repair_step.h"
#include "menus/sticker_game.h"
#include "menus/touch_pump.h"

class GameScene;

class RepairGameFrame : public engine::Component {
 public:
  enum class CALL_TYPE { START_GAME = 0, NEXT_STEP = 1 };
  enum TweenId { NONE = TweenIdDefault::InGame };

  static constexpr float kStartDelay = 1.f;    // initGame to START_GAME of step 0
  static constexpr float kEndDelay = 1.f;      // the run's NEXT_STEP to endGame
  static constexpr float kCleanUpDelay = 1.f;  // endGame to the Run holder's removal
  static constexpr float kCardToNext = 3.f;    // a card to the next step, most ends
  static constexpr float kSketchCardDelay = 1.f;
  static constexpr float kSprayNextDelay = 2.f;
  static constexpr float kStickerBeat = 1.f;  // form A: card, cheer and next a second apart
  static constexpr float kStickerRumoCardDelay = 1.f;
  static constexpr int kStickerTrack = 1;
  static constexpr int kStickerCheers = 2;  // completions that still cheer
  static constexpr const char* kRunPack = "repair_common";
  static constexpr const char* kRunAsset = "run";
  static constexpr const char* kRunResource = "Game/Repair/Common/Prefabs/Run";
  // The small sparkle of one success.
  static constexpr engine::Vec2 kSmallSparkleSize{80.f, 80.f};
  static constexpr int kSmallSparkleType = 2;
  static constexpr int kSparkleOrder = 1000;

  explicit RepairGameFrame(const RepairGameTable& table);

  const RepairGameTable& table() const { return *_table; }

  // --- the play -------------------------------------------------------------------------
  // The host's start event, at every play and replay.
  void startGame();
  void initGame();
  void setRunGameSetting();
  void makeStep(int step);
  // NEXT_STEP as a request of the current step: none while a step change runs.
  void callBackWithType(CALL_TYPE type);
  void endGame();

  // --- the own scenes' touches, fed by the pump while the game takes touches -------------
  virtual void touchBegan() {}
  virtual void touchMoved() {}
  virtual void touchEnded() {}

  // --- the steps' ends --------------------------------------------------------------------
  void endRepairEvent_Scane_1();
  void endRepairEvent_Scane_2();
  void endRepairEvent_Sketch();
  void endRepairEvent_Drill();
  void endRepairEvent_Spray();
  void endRepairEvent_Rench();
  void endRepairEvent_Tire();
  void endRepairEvent_Shower();
  void endRepairEvent_Run();
  void endStickerEvent();

  void onCreate() override;
  void onLateUpdate() override;

  // --- what the play is at ----------------------------------------------------------------
  engine::SceneObject* stepObj() const;  // the current step's object
  RepairStep* currentStep() const;       // its reusable step, the runner for the holder
  bool isChanging() const { return _isChanging; }
  bool isEnding() const { return _isEnding; }

  // --- set on the game's template -------------------------------------------------------
  SoundObject soundObject;
  engine::Ref<engine::SceneObject> panel;
  std::vector<engine::TemplateRef> gameObjPrefabList;

  engine::Vec2 _designSize{1024.f, 614.f};
  bool _isTouchEnable = false;
  int _successCnt = 0;
  bool _isBeginTouch = false;
  bool _isUpdateEnable = false;
  std::vector<engine::Ref<engine::SceneObject>> _gameObjList;
  int _step = 0;
  bool _isMakeBg = false;
  int _subStep = 0;
  engine::Ref<StickerGame> _stickerGame;
  engine::Ref<engine::SkeletonAnimation> _stickerAnimation;
  engine::TemplateRef carObj;  // set on the template

 protected:
  // --- what each game adds ----------------------------------------------------------------
  // initGame's first act: the game's own lists and counters emptied.
  virtual void resetPlay() {}
  virtual void makeOwnStep(int /*step*/) {}
  // START_GAME of an own scene, after the frame's music.
  virtual void startOwnStep(int /*step*/) {}
  // The end of a sticker step of the game's own form.
  virtual void endOwnSticker(int step) { requestNext(step, 0.f); }

  // --- for the own scenes -----------------------------------------------------------------
  // The last own scene has succeeded: its card after the game's delay, the next step
  // kCardToNext after the card.
  void lastSceneSucceeded();
  // An own scene that is a component of its own on the step object (with soundObject, panel,
  // makeStep(), startGame() and endScene): given the game's clips and touch space, its end
  // turned into this step's NEXT_STEP (once: a late or second end changes nothing), and bound.
  // None, logged, when the step's content lacks it.
  template <class Scene>
  Scene* bindOwnScene(int step, std::string_view name) {
    engine::SceneObject* obj = stepObj();
    Scene* scene = obj ? obj->getComponent<Scene>() : nullptr;
    if (!scene) {
      logContent("step " + std::to_string(step) + " has no " + std::string(name));
      return nullptr;
    }
    scene->soundObject = soundObject;
    scene->panel = panel;
    scene->endScene.add(this, [this, step] { requestNext(step, 0.f); });
    if constexpr (std::is_same_v<decltype(scene->makeStep()), bool>) {
      if (!scene->makeStep()) logContent(std::string(name) + " lacks its content");
    } else {
      scene->makeStep();
    }
    return scene;
  }
  // A clip of soundObject at volume 1; -1 and nothing played when it is missing.
  int playSound(std::string_view name, float delay = 0.f) const;
  static int playResource(const char* path, float delay = 0.f);
  void playSmallSparkle(engine::Vec2 at);
  void playBigSparkle();
  void showCard(int card);
  // A sequence of one wait and one callback that dies with the game; 0 s runs at the next
  // tween update.
  engine::Sequence& after(float seconds, std::function<void()> fn);
  // NEXT_STEP for `step`, after `seconds`; it changes nothing once that step is left.
  void requestNext(int step, float seconds);
  GameScene* host() const;
  // A child of the current step object, logged when the content lacks it.
  engine::SceneObject* stepChild(std::string_view path) const;
  // Setup pose, no tracks, then the animation looping on the track.
  static void restartAnimation(engine::SkeletonAnimation* skeleton, int track,
                               std::string_view name, bool loop = true);
  void logContent(std::string_view text) const;

 private:
  void startStep();
  void nextStep(int from);
  void bindStep(int step, RepairStep& component, RepairStepKind kind);
  void bindSticker(int step, engine::SceneObject& obj);
  void bindRun(int step, engine::SceneObject& obj);
  void stepEnded(int step, RepairStepKind kind);
  // Whether this is the first end of the current step `step`; later ones are ignored.
  bool firstEndOf(int step);
  void cheerOnCompletions(engine::SkeletonAnimation* skeleton, const char* clip);
  void removePlacedStickers();
  engine::TemplateRef runTemplate() const;

  const RepairGameTable* _table;
  TouchPump _pump;
  bool _isChanging = false;   // a step change runs, until its blind has gone
  bool _isEnding = false;     // the run has ended: only endGame is left
  bool _isGameEnded = false;  // endGame has run in this play
  int _endedStep = -1;        // the last step whose end was taken
};
