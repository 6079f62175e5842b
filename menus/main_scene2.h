#pragma once
// The alternate menu: the same title screen, category screens, downloads and launch as the main
// menu, for a scene that carries it. It asks no server; the back key walks back through what
// is open (alerts, the option panel, a category, then the quit alert); downloads queue up, one
// bar per game button, and are fetched one after another; each category screen is a copy of
// one template with a scrolling band of tappable characters.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/render/camera_view.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/task/task.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

class MainScene2 : public engine::Component {
 public:
  enum class BackKeyType {
    NONE = 0,
    CATEGORY = 1,
    OPTION = 3,
    FINISH_ALERT = 4,
    DOWNLOAD_ALERT = 5,
    SERVER_CHECK = 6,
    UPDATE = 7,
    DOWN_CHECK = 8,
    NETWORK_ERROR = 9,
    POPUP = 10,
    PARENT_GATE = 12,
    LOAD_FAIL = 16
  };

  static constexpr const char* kLogoSound = "Sound/snd_logo";
  static constexpr const char* kMenuMusic = "Sound/bgm/bgm_main";
  static constexpr const char* kContentFolder = "aos_new/";
  static constexpr const char* kRunning = "_start";  // appended to the running download's bar
  static constexpr float kFirstVisitSeconds = 1.f;   // the logo, before the title
  static constexpr float kBlindInSeconds = 1.f;
  static constexpr float kBlindOutSeconds = 0.5f;
  static constexpr float kJumpMin = 5.f, kJumpMax = 10.f;  // design units
  static constexpr float kJumpSecondsMin = 3.f, kJumpSecondsMax = 5.f;
  static constexpr float kScrollX = -2048.f;  // design units
  static constexpr float kScrollSeconds = 10.24f;
  static constexpr float kTouchRadius = 150.f;  // design units
  static constexpr float kTouchVolume = 0.4f;
  static constexpr float kFinishStepSeconds = 0.1f;  // the bar goes, then the next download
  static constexpr float kSchemePollSeconds = 0.1f;
  static constexpr float kModeDelaySeconds = 0.1f;
  static constexpr float kOptionGrowSeconds = 0.3f;
  static constexpr float kAutoOffAlpha = 150.f / 255.f;
  // What the first visit waits for before the title: its set-up done and the logo's second.
  static constexpr int kStartConditions = 2;

  std::string typeName() const override { return "MainScene2"; }

  // --- bound to the scene's buttons ---------------------------------------------------------
  void goCategoryGame(int idx);
  void goGame(int idx);
  void backCategory();
  void autoBtnClick();
  void goScheme();
  void optionCall();
  void optionMenuCall(int kind);
  void option_close();
  void setMode(int mode);
  void CloseNotice();
  void StartWebView(engine::SceneObject* noticeObj, int topmargin);

  // --- the steps --------------------------------------------------------------------------
  void startScene();
  void menuSetting();
  void changeGameMenu();
  void setAutoBtn(bool isAuto);
  // Puts the game in the queue, or takes it out when it is there.
  void addProgress(int idx);
  void goGame2(bool isCheck);
  void loadBundles();
  void backKeyReturn();

  void onStart() override;
  void onLateUpdate() override;

  // --- set in the scene ---------------------------------------------------------------------
  engine::Ref<engine::CameraView> camera;
  engine::Ref<engine::SceneObject> pannel;
  engine::Ref<engine::SceneObject> topPannel;
  engine::TemplateRef effectPrefab;
  engine::TemplateRef gameMenuPrefabs;
  engine::TemplateRef progressPrefab;

  // --- set at run time ----------------------------------------------------------------------
  static bool isStart;
  engine::Ref<engine::SceneObject> _gameMenuObj;
  engine::Ref<engine::SceneObject> _optionObj;
  engine::Ref<engine::SceneObject> _curAlertObj;
  engine::Ref<engine::SceneObject> _parentGateObj;
  std::vector<engine::Ref<engine::SceneObject>> _spineList;
  engine::Ref<engine::ui::Image> _startBlindImg;
  bool _isTouchEnabled = false;
  bool _isBackKeyEnabled = false;
  int _startCnt = 0;
  engine::Ref<engine::SceneObject> _autoBtnObj;
  std::vector<engine::Ref<engine::SceneObject>> _categoryMenuList;
  std::vector<BackKeyType> _backKeyTypeList;
  std::vector<engine::Ref<engine::SceneObject>> _progressObjList;
  engine::Ref<engine::SceneObject> _selectedMenuObj;
  bool _isCategory = false;
  int _curTime = 0;
  int _replaceCnt = 0;

 private:
  engine::Task replaceScene();
  engine::Task schemeTask();
  // The download task for the head of the queue (downResources).
  void startDownload();
  void finishDownload(engine::Ref<engine::SceneObject> bar);
  void stopDownload();
  void makeGameMenu();
  void touchCharacters();
  void popBackKey();
  // A copy of Util::alertPrefab under topPannel, with `kind` pushed; its answer pops the
  // stack, then runs `answer`.
  void showAlert(BackKeyType kind, const std::string& message, const std::string& left,
                 const std::string& right, std::function<void(int)> answer);
  // The back button and the auto switch: their MyButtons take taps or not.
  void enableTopButtons(bool enabled);
  void enableBackAndTop();
  engine::SceneObject* blind(float alpha);
  // The blind `cover` fades in over 1 s (when `fadeIn`), `atBlack` runs, it fades out over
  // 0.5 s, `atEnd` runs and the blind goes.
  void uncover(engine::SceneObject* cover, bool fadeIn, std::function<void()> atBlack,
               std::function<void()> atEnd);
  // Taps and the back key on, and the MyButtons of the top buttons when asked.
  void enableInput(bool withTopButtons);
  engine::SceneObject* gameEntry(int idx) const;
  engine::SceneObject* gameButton(int idx) const;
  // The queued bar of this game: named the key, or the key and "_start" while it runs.
  size_t queuedIndexOf(const std::string& key) const;
  void listen(engine::SceneObject* button, std::function<void()> action);

  engine::TaskHandle _downTask;
  engine::Ref<engine::Tween> _finishTween;
};
