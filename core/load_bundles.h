#pragma once
// One load of a game's content packs: the game's own pack and its category's shared pack are
// read from the data folder into Util::bundleDict (behind the loading overlay, with a time-out
// as a backstop), then Util builds the host and game objects. A caller adds it to a new object
// "Load", calls loadBundles and listens to loadBundlesEvent: true once both objects are built,
// false when the load failed.

#include <memory>
#include <string>

#include "engine/content/content.h"
#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/task/task.h"
#include "engine/tween/tween.h"

class LoadBundles : public engine::Component {
 public:
  class LoadBundlesEvent : public engine::Event<bool> {};

  static constexpr float kPollSeconds = 0.1f;           // game seconds between request checks
  static constexpr float kTimeOutFirstSeconds = 1.5f;   // the time-out: these two intervals,
  static constexpr float kTimeOutSecondSeconds = 30.f;  // 31.5 s in all

  std::string typeName() const override { return "LoadBundles"; }

  // The name of a game's pack: its key in lower case ("RescueCliff" -> "rescuecliff").
  static std::string packNameOf(const std::string& key);

  void loadBundles(const std::string& name);
  // True for "", or when the file is in the data folder and Util::bundleDict holds it.
  bool isLoadedGame(const std::string& gameName);
  bool isLoadedCommon(const std::string& commonName);
  // Util's game-built event while this load waits for it.
  void finishMakeGameEvent();
  // Ends the load as failed (the time-out).
  void stopLoad(const std::string& gameName, const std::string& commonName);

  void onDestroy() override;

  LoadBundlesEvent loadBundlesEvent;
  std::string _gameName;
  bool _isStartMake = false;
  engine::Ref<engine::SceneObject> _loadingObj;

 private:
  enum class PackState { Present, Loading, Loaded, Failed };
  // One of the two packs of this load. A pack Util already held when the load began belongs
  // to earlier plays (and perhaps to the scene on screen): a failure never takes it away.
  struct PackLoad {
    std::string name;
    bool heldBefore = false;
    PackState state = PackState::Present;
  };

  engine::Task load();
  // The asynchronous read of one pack file from the data folder.
  std::shared_ptr<engine::PackRequest> requestPack(PackLoad& pack);
  // Puts a finished read into Util::bundleDict; false (the pack failed) when it gave nothing.
  bool takePack(PackLoad& pack, const engine::PackRequest& request);
  void showOverlay();
  void startTimeOut();
  void cancelTimeOut();
  // Everything a failure undoes, then loadBundlesEvent(false) once.
  void fail(const std::string& why);
  void dropFailedPacks();
  bool packFileExists(const std::string& name);

  PackLoad _game;
  PackLoad _common;
  bool _isTimeOut = false;
  bool _isFinished = false;
  engine::TaskHandle _loadTask;
  engine::Ref<engine::Tween> _timeOut;
};
