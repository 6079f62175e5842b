#pragma once
// The camera of the scene "GameScene": when the scene opens it takes over the host and game
// objects that content-pack loading built, puts them under the camera and activates them, the
// host first so that its set-up has run when the game's starts.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

class GameSetting : public engine::Component {
 public:
  static constexpr float kObjectZ = 10.f;  // in front of the camera

  std::string typeName() const override { return "GameSetting"; }

  void Init();
  void setGame();
  void setStep(int step);
  int getStepCount() const;

  void onCreate() override { Init(); }

 private:
  // Under the camera at scale 1 and (0, 0, 10), activated; answers its "Canvas"/"Panel".
  engine::SceneObject* place(engine::SceneObject* obj);
};
