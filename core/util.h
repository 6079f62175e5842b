#pragma once
// The one global state object of the app: the category and game being played, the catalogue,
// the design space and touch positions in it, the pause and button-press flags, the sound
// switch, the two objects built for the next play and the packs loaded so far, and the shared
// templates that menus, host and games instantiate (blind, loading overlay, alert, popup).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/service_init.h"
#include "engine/content/pack.h"
#include "engine/content/template.h"
#include "engine/event/event.h"
#include "engine/host/host.h"
#include "engine/math/math.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/task/task.h"

class Util : public engine::Component, public ServiceInit {
 public:
  // Raised when the game objects of the next play are built.
  class FinishMakeGame : public engine::Event<> {};

  static constexpr float kDesignWidth = 1024.f;
  static constexpr float kDesignHeight = 614.f;
  static constexpr const char* kBlindPath = "default/blind";
  static constexpr const char* kLayerPath = "default/layer";
  static constexpr const char* kLoadingPath = "Main/Prefabs/Loading";
  static constexpr const char* kAlertPath = "default/Prefabs/Alert";
  static constexpr const char* kPopupPath = "default/Prefabs/Popup";

  std::string typeName() const override { return "Util"; }

  // The living instance; else the first Util of the loaded scenes (adopted); else a new
  // object "Util" kept across scene loads.
  static Util& getInstance();
  // Whether an instance exists now, without making one.
  static bool hasInstance() { return instance.alive(); }

  void init() override;

  // --- design space and touches ---------------------------------------------------------
  engine::Vec2 getDesignSize() const { return {kDesignWidth, kDesignHeight}; }
  // The pointer in the local space of `parent`, through `_camera`; y <= 0 answers 0. Without
  // a camera or a parent: (0, 0) and a log line.
  engine::Vec2 getTouchPos(const engine::SceneObject* parent) const;
  // ((614 x screen width / screen height) / 1024, 1, 1).
  engine::Vec3 getScreenScale() const;

  // --- pause and sound ------------------------------------------------------------------
  void pauseAll();
  void resumeAll(bool isEnd);
  void setSoundEnabled(bool isEnabled);
  void sendAnalytics(const std::string& msg1, const std::string& msg2, const std::string& msg3);

  // --- catalogue ------------------------------------------------------------------------
  std::string getCategoryName(int subject) const;
  std::string getGameName(int subject, int idx) const;
  int getGameCnt(int subject) const;
  std::string getCommonStr(int subject) const;
  std::string getNextGameName();
  std::string getNameBGM(bool isOpening) const;
  std::string getResourcePath() const;
  std::string getAssetName() const { return "Game" + gameName; }
  bool isKorean() const { return true; }
  int getVersion() const { return 1; }

  // --- material fixes for content built from packs (renderers under `obj`, inactive too) ---
  void ReAssignShader(engine::SceneObject* obj);
  void SpriteShader(engine::SceneObject* obj);
  void SetSkeletonShader(engine::SceneObject* obj);
  // The same operation under the name the rescue and job games use.
  void SetSpineSkeleton(engine::SceneObject* obj) { SetSkeletonShader(obj); }

  // --- packs present in the data folder -------------------------------------------------
  // True when the named pack (and, for a game, its category's shared pack) must be downloaded.
  bool isDownEnabled(const std::string& name, bool isCommon);
  void setVersion(const std::string& name, int version) { _versionDict[name] = version; }
  int getVersion(const std::string& name) const;

  // --- building the host and game objects of the next play (core/util_packs.cpp) ---------
  // `call` becomes the only listener of _finishMakeGame (dying with `owner`, when given).
  void setFinishMakeGameEvent(std::function<void()> call, engine::Tracked* owner = nullptr);
  // Builds "GameScene" and "Game" + gameName into the inactive holder "Temp", from the game's
  // pack (or the app's resources in direct play), then raises _finishMakeGame.
  void makeGameObj();
  void stopMakeGameObj();
  engine::SceneObject* getTempParentObj() const { return _gameTempParentObj.get(); }

  // --- the host activity and web pictures (core/util_web.cpp) ----------------------------
  enum class WebViewType { BOARD = 0, QUESTION = 1, PARENT = 2 };
  using TextureCallback = std::function<void(std::shared_ptr<engine::Texture>)>;
  using SpriteCallback = std::function<void(std::shared_ptr<engine::Sprite>)>;
  // Each call on the activity binds it first when myCls or myObj is missing.
  void setAndroid();
  engine::HostObject getAndroidObj();
  int dpToPx(int dp);
  void goPlayStore(const std::string& link, bool isUpdate);
  void goMoreApps();
  void sendMail();
  std::string getAppVersion();
  // Any value but BOARD, QUESTION and PARENT calls nothing.
  void showWebView(WebViewType type);
  bool isWifiConnected();
  // The picture at a web address through the process-wide WebTextureCache, as a task on this
  // object: one callback per call, with the shared texture or nothing ("" answers at once).
  void DownloadTexture(const std::string& url, TextureCallback callback);
  // The same as a new sprite over the whole picture, pivot at the centre.
  void DownloadSprite(const std::string& url, SpriteCallback callback);

  // --- fields ---------------------------------------------------------------------------
  static engine::Ref<Util> instance;

  FinishMakeGame _finishMakeGame;
  std::map<std::string, std::string> schemeInfo;
  std::map<std::string, std::string> popupInfo;
  std::shared_ptr<engine::Pack> schemeBundle;
  std::shared_ptr<engine::Pack> gameBundle;
  // The loaded packs by file name, for the whole process.
  std::map<std::string, std::shared_ptr<engine::Pack>> bundleDict;
  bool isDirectPlay = false;
  engine::Ref<engine::CameraView> _camera;
  engine::Ref<engine::SceneObject> gameSceneObj;
  engine::Ref<engine::SceneObject> gameScenePanel;
  engine::Ref<engine::SceneObject> inGameObj;
  engine::Ref<engine::SceneObject> inGamePanel;
  engine::Ref<engine::SceneObject> _gameTempParentObj;
  engine::TemplateRef blindPrefab;
  engine::TemplateRef loadingPrefab;
  engine::TemplateRef alertPrefab;
  engine::TemplateRef popupPrefab;
  std::shared_ptr<engine::Sprite> layerSprite;
  int gameSubject = 0;
  std::string gameName = "RescueBrake";
  bool isButtonPressed = false;
  engine::Vec2 _designSize{kDesignWidth, kDesignHeight};
  std::string resourcePath;
  int gameStep = 0;
  bool isWifiCheck = false;
  std::vector<bool> autoPlayList;
  std::map<std::string, int> _versionDict;
  bool isSoundEnabled = true;
  std::string downUrl;
  bool isParentGateEnabled = false;
  bool isPause = false;
  engine::HostClass myCls;   // the host's player activity class
  engine::HostObject myObj;  // its current activity

 private:
  // The game's own time scale, kept apart from the pause: resuming gives it back.
  float _gameTimeScale = 1.f;
  engine::Task makeGameObjTask();
  engine::TaskHandle _makeGameTask;
};
