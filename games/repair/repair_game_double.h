#pragma once
// A stand-in for a repair game, for the steps' tests: it handles a step the way the repair games
// do. It builds every step object from its templates, inactive under its panel at (W, 0);
// shows step 0 at once, binds it (its end-event listener and the injected fields) and starts
// it 1 s later; at each end event it changes to the next step under the blind and starts that
// one when the blind has gone. It records every end event it hears.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/content/template.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "games/repair/repair_step.h"

class RepairGameDouble : public engine::Component {
 public:
  static constexpr float kStartDelay = 1.f;  // from step 0's binding to its start

  struct Ended {
    int step = 0;
    std::string type;  // the step's class
    uint64_t frame = 0;
  };

  std::string typeName() const override { return "RepairGameDouble"; }

  // Builds the steps and shows the first; false without a panel or templates.
  bool initGame();
  void makeStep(int step);
  void startStep();  // START_GAME
  void nextStep();   // NEXT_STEP

  RepairStep* currentStep() const;
  template <class T>
  T* current() const {
    return dynamic_cast<T*>(currentStep());
  }
  engine::SceneObject* currentObj() const;
  bool isDone() const { return _isDone; }

  // --- as a game sets them ----------------------------------------------------------------
  engine::Ref<engine::SceneObject> panel;
  std::vector<engine::TemplateRef> gameObjPrefabList;
  // Injected into the steps that have the field; an unset jumpDelay keeps the template's.
  std::shared_ptr<engine::AudioClip> characterAudio;
  std::shared_ptr<engine::AudioClip> snd_yaho;
  std::optional<float> jumpDelay;
  bool isTazo = false;
  // Start each step by itself (false: the test calls startStep when it likes).
  bool autoStart = true;
  // Runs on each step object just before it is shown (a test edits its content there).
  std::function<void(engine::SceneObject&)> beforeShow;

  std::vector<Ended> ended;
  std::vector<engine::Ref<engine::SceneObject>> _gameObjList;
  int _step = 0;

 private:
  void endStep(int step);
  void startLater(float seconds);
  void show(engine::SceneObject* step);

  bool _isChanging = false;
  bool _isDone = false;
};
