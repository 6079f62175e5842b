#pragma once
// The main menu: the logo of the first launch, the title screen with its six hopping category
// buttons and the grown-ups' buttons (options, the maker's apps, a video, another app), the
// option panel, and the category screen with its top bar. Every change of screen passes under
// a black blind that also keeps touches away. At each opening it asks the service server how
// things stand and shows what the answer brings (event banners, a notice, an update, a pause)
// before the screen takes taps.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/trova.h"
#include "core/trova_system.h"
#include "engine/content/template.h"
#include "engine/math/math.h"
#include "engine/net/http_request.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/task/task.h"
#include "engine/time/random.h"
#include "engine/ui/graphic.h"

namespace engine {
class AudioClip;
}

// What one category's screen shows: the scrolling tile with its characters, the still picture
// behind the game buttons, the main character and one button picture per game.
struct CategoryInfo {
  struct SpineInfo {
    engine::TemplateRef animation;
    std::shared_ptr<engine::AudioClip> audio;
    engine::Vec2 position;
  };
  std::shared_ptr<engine::Sprite> animationBgSprite;
  std::shared_ptr<engine::Sprite> menuBgSprite;
  engine::TemplateRef mainSpine;
  engine::Vec2 mainSpinePosition;
  std::vector<SpineInfo> subSpineInfoList;
  std::vector<std::shared_ptr<engine::Sprite>> menuSpriteList;
};

class MainScene : public engine::Component {
 public:
  enum class SCREEN { MAIN = 0, CATEGORY = 1 };
  // A game button's state: its packs must be fetched first, or they are present.
  enum class EGameStatus { Down = 1, Start = 2 };

  static constexpr const char* kLogoSound = "Splash/snd_logo";
  static constexpr const char* kMenuMusic = "Sound/bgm/bgm_main";
  static constexpr const char* kCompany = "trova";
  static constexpr const char* kGoStore = "앱스토어 가기";
  static constexpr float kLogoSeconds = 2.f;               // the logo alone, first visit
  static constexpr float kBlindSeconds = 1.f;              // each half of a blind transition
  static constexpr float kCategoryDelay = 0.5f;            // status handled to the category screen
  static constexpr float kJumpMin = 5.f, kJumpMax = 10.f;  // design units
  static constexpr float kJumpSecondsMin = 3.f, kJumpSecondsMax = 5.f;
  static constexpr float kOptionStartScale = 0.7f;
  static constexpr float kOptionGrowSeconds = 0.3f;
  static constexpr float kPopupStartScale = 0.7f;
  static constexpr float kPopupGrowSeconds = 0.3f;
  static constexpr float kAutoOffAlpha = 150.f / 255.f;

  std::string typeName() const override { return "MainScene"; }

  // --- screens (the server status builds the first one) ----------------------------------
  // The title screen: the category buttons, then the service buttons.
  void SetMainUi();
  // The category screen of Util::gameSubject, uncovered 0.5 s from now (a later visit).
  void SetCategoryUi();
  // The blind fades in over `duration`, action1 runs at full black, the blind fades out,
  // action2 runs and the blind goes. Its button takes every touch meanwhile.
  void BlindAnimation(std::function<void()> action1, std::function<void()> action2, float duration);
  void MakeCategoryUi(int category);
  void SetMainCategory();
  void SetMainService();
  void SetOptionUi();
  void ShowOptionUi();
  // The auto-play switch shows the state of Util::gameSubject (the argument is not read).
  void SetAutoBtn(bool isOn);
  void LoadSceen(SCREEN type);

  // --- the top bar of the category screen ------------------------------------------------
  void OnClickBack();
  void OnClickContinue();

  // --- the server status ------------------------------------------------------------------
  void RequestTrovaService();
  engine::Task CTrovaService(Trova::Network::EStatus status);

  // --- the category screen and the game launch (main_scene_category.cpp) -----------------
  static constexpr float kScrollWidth = 2048.f;
  static constexpr float kScrollSeconds = 10.24f;
  static constexpr float kSpineScale = 100.f;
  static constexpr float kTouchRadius = 150.f;
  static constexpr float kTouchVolume = 0.4f;
  static constexpr float kLaunchFadeSeconds = 1.f;
  static constexpr float kButtonX[5] = {122.f, 316.f, 511.f, 707.f, 902.f};
  static constexpr float kButtonY[2] = {228.f, 102.f};
  engine::SceneObject* MakeImage(std::shared_ptr<engine::Sprite> sprite, engine::Vec2 position,
                                 const std::string& _name, engine::SceneObject* parent);
  void SetGameMenu();
  void ChangeGameMenu();
  void LoadBundles(int idx);
  void GoGame2(bool isCheck, int idx);
  engine::Task ReplaceGameScene();
  // A touch on the category screen: the spark, and the character under it plays.
  void TouchCategory();

  // --- shared with the alternate menu -------------------------------------------------------
  // A title button's endless hop back onto `home`, its height and length drawn once.
  static void Hop(engine::SceneObject* button, engine::Vec3 home, engine::Random& random,
                  const std::string& id = {});
  // The auto-play switch of Util::gameSubject flipped and stored; answers the new state.
  static bool FlipAutoPlay();
  // Whether auto-play is on for Util::gameSubject.
  static bool IsAutoPlay();
  // A new black blind "blind" under `parent` at `alpha`: the layer sprite at native size, at
  // (0, 0), with a button that takes every touch while it is shown.
  static engine::SceneObject* MakeLayerBlind(engine::SceneObject* parent, float alpha);
  // The touch effect's copy under `panel`, played at `at` (in the panel's space).
  static void PlaySpark(const engine::TemplateRef& effect, engine::SceneObject* panel,
                        engine::Vec2 at);
  // A touched character: "animation" by name (touches leave it alone) while "2" plays once.
  static void PlayTouched(engine::SceneObject* spine);
  // A character's animation ended on `track`: back to "1" and "normal", in Repair after "3".
  static void OnSpineComplete(engine::SceneObject* spine, int track);
  // A copy of the download bar named `key` on game button `idx` (its parent), 20 units below
  // the button's centre.
  static engine::SceneObject* MakeProgressBar(const engine::Template& prefab,
                                              engine::SceneObject* parent, const std::string& key,
                                              int idx);

  // --- downloads (main_scene_download.cpp) --------------------------------------------------
  void ResourceDownLoad(int gameIdx);
  void AddProgress(int idx);
  engine::Task DownResources(int idx);
  void ShowNetWorkErrorAlert();

  void onStart() override;
  void onUpdate() override;

  // --- set in the scene -------------------------------------------------------------------
  engine::Ref<engine::CameraView> _camera;
  engine::Ref<engine::SceneObject> canvasMain;
  engine::Ref<engine::SceneObject> canvasCategory;
  engine::Ref<engine::SceneObject> canvasTop;
  engine::TemplateRef effectPrefab;
  engine::TemplateRef gamePrefab;
  engine::TemplateRef progressPrefab;

  // --- set at run time --------------------------------------------------------------------
  engine::Ref<engine::SceneObject> _categoryUiParent;
  engine::Ref<engine::SceneObject> _optionLayer;
  engine::Ref<engine::SceneObject> _topCategoryParent;
  engine::Ref<engine::SceneObject> _blind;
  engine::Ref<engine::SceneObject> _loading;
  engine::Ref<engine::SceneObject> _selectedMenu;
  std::vector<engine::Ref<engine::SceneObject>> _spineList;
  std::vector<engine::Ref<engine::SceneObject>> _gameMenuList;
  std::map<std::string, engine::Ref<engine::SceneObject>> _progressObjList;
  std::vector<CategoryInfo> categoryInfoList;
  bool _isSpineTouchEnabled = false;
  bool isProcessing = false;

  // --- for the process ----------------------------------------------------------------------
  static bool isStartApp;
  static SCREEN eCurrentType;

 private:
  engine::Task StartUp();
  void LoadMenu();
  // The screen this load opens with: the category screen on a later visit, else the title.
  void BuildScreen();
  engine::ui::Graphic* blindGraphic() const;
  engine::SceneObject* mainPanel(const char* path) const;
  engine::SceneObject* topPanel(const char* path) const;
  // The button's click does `action` and nothing else: earlier listeners go first.
  void listen(engine::SceneObject* button, std::function<void()> action);
  // The screen mode the player chose last (the panels keep it stored).
  static int storedScreenType();

  // --- what the server status shows (main_scene_status.cpp) ------------------------------
  using PopupAction = std::function<void(engine::SceneObject* popup)>;
  // A copy of the popup template over the menu; its buttons take taps once it has grown.
  engine::SceneObject* OpenPopup(std::shared_ptr<engine::Texture> picture, const std::string& title,
                                 const std::string& confirm, PopupAction onGo, PopupAction onClose);
  void ShowEventBanner(const Trova::TrovaSystem::EventInfo& event, std::shared_ptr<bool> closed);
  void ShowNoticePopup();
  // A one-button alert whose answer ends the app, after `beforeQuit`.
  void ShowQuitAlert(const char* message, std::function<void()> beforeQuit);

  void GameClick(int idx, const std::string& key, EGameStatus status);
  void EnableTopBar(bool enabled);
  engine::SceneObject* MakeAlert(const std::string& message);
  // Ends one download: the bar goes, the badges are read again, the top bar comes back after
  // the last download.
  void FinishDownload(const std::string& key);

  // Where each title button stood before its first jump: every new jump loop starts there.
  std::map<std::string, engine::Vec3> _categoryHome;
};
