/*
 * Runs the menu from start-up to the title or category screen. LoadMenu clears the run-time lists,
 * finds the panels and wires the buttons; LoadSceen then reaches RequestTrovaService, after the
 * logo and a blind on the first visit, or at once under a black blind on a later one. BuildScreen
 * chooses between the two screens by eCurrentType. Screen changes are callbacks of tween
 * sequences, so the canvases are swapped while the blind is black. Util::gameSubject carries the
 * chosen category from the title to the category screen and its auto-play switch.
 */
#include "menus/main_scene.h"

#include "core/ad_manager.h"
#include "core/my_button.h"
#include "core/my_panel.h"
#include "core/permission_check.h"
#include "core/player_prefs_name.h"
#include "core/sample_scene.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"

RUMO_ENUM(MainScene::SCREEN, {"MAIN", MainScene::SCREEN::MAIN},
          {"CATEGORY", MainScene::SCREEN::CATEGORY})
RUMO_COMPONENT(MainScene) {
  type.field("_camera", &MainScene::_camera)
      .field("canvasMain", &MainScene::canvasMain)
      .field("canvasCategory", &MainScene::canvasCategory)
      .field("canvasTop", &MainScene::canvasTop)
      .field("effectPrefab", &MainScene::effectPrefab)
      .field("gamePrefab", &MainScene::gamePrefab)
      .field("progressPrefab", &MainScene::progressPrefab)
      .field("categoryInfoList", &MainScene::categoryInfoList);
}

// Static, so it outlives the component: the first LoadMenu clears it, and a later load of the menu
// skips the logo.
bool MainScene::isStartApp = true;
MainScene::SCREEN MainScene::eCurrentType = MainScene::SCREEN::MAIN;

namespace {

// Initialising this constant registers the handler once per process; after a reset of the app
// context the next menu load counts as a first visit again.
const bool kResetsRegistered = [] {
  engine::AppContext::onReset([] {
    MainScene::isStartApp = true;
    MainScene::eCurrentType = MainScene::SCREEN::MAIN;
  });
  return true;
}();

// Null is let through, so callers can pass the result of a lookup without testing it.
void show(engine::SceneObject* object, bool active) {
  if (object) object->setActive(active);
}
void show(const engine::Ref<engine::SceneObject>& object, bool active) {
  show(object.get(), active);
}

void setPressedScale(engine::SceneObject* object, float scale) {
  if (!object) return;
  if (auto* button = object->getComponent<MyButton>()) button->setPressedScale(scale);
}

}  // namespace

// --- start-up ---------------------------------------------------------------------------

void MainScene::onStart() {
  engine::startTask(this, StartUp(), "StartUp");
}

// The menu is built only after the permission check has set its flag. LoadMenu merely starts the
// logo's sequence and returns, so on a first visit the Home entry is logged while the logo is
// still up.
engine::Task MainScene::StartUp() {
  world().service<engine::Input>().setMultiTouch(false);
  PermissionCheck::GetInstance().DoCheck();
  // DoCheck answers at once; the user's answer to the dialog is never waited for.
  while (!PermissionCheck::GetInstance().check) co_await engine::endOfFrame();
  LoadMenu();
  Trova::TrovaSystem::instance().SetLog(Trova::Log::Type::Show, Trova::Log::Kind::Home, "");
}

void MainScene::LoadMenu() {
  // Copied before the flag is cleared below, because the LoadSceen call at the end still has to
  // tell the visits apart.
  bool firstVisit = isStartApp;
  if (isStartApp) {
    isStartApp = false;
    show(canvasMain, true);
    show(mainPanel("Logo"), true);
    SoundManager::getInstance().playEffect(kLogoSound, 0.f, false, 1.f);
  }

  SoundManager::getInstance().playBackground(kMenuMusic);
  _categoryUiParent.reset();
  _progressObjList.clear();
  _spineList.clear();
  _gameMenuList.clear();
  // Util holds one camera for whichever scene is open; GameSetting::setGame puts its own there
  // when a game starts.
  Util::getInstance()._camera = _camera;
  _isSpineTouchEnabled = false;
  _blind = topPanel("Common/blind");
  _loading = topPanel("Common/Loading");
  _optionLayer = topPanel("Main/OptionLayer");
  if (!_blind) engine::log("MainScene: the scene has no blind");

  // A pressed scale of 1 keeps these layers at their size under a finger; a blind that shrank
  // would bare the edges of the screen.
  setPressedScale(_blind.get(), 1.f);
  setPressedScale(_loading.get(), 1.f);
  setPressedScale(_optionLayer.get(), 1.f);
  // Reads _optionLayer, so it has to follow the lookups above.
  SetOptionUi();
  _topCategoryParent = topPanel("Category");
  if (_topCategoryParent) {
    listen(_topCategoryParent->findChild("back"), [this] { OnClickBack(); });
    listen(_topCategoryParent->findChild("continue"), [this] { OnClickContinue(); });
  }
  AdManager::getInstance().Init();

  LoadSceen(firstVisit ? SCREEN::MAIN : SCREEN::CATEGORY);
  isProcessing = false;
}

// Both branches end in RequestTrovaService. On a first visit the logo stands for 2 s, the blind
// closes for 1 s, the logo is destroyed and the title panel shown at full black, and the blind
// opens for 1 s, so the request goes out about 4 s in.
void MainScene::LoadSceen(SCREEN type) {
  eCurrentType = type;
  if (type == SCREEN::MAIN) {
    engine::sequence()
        .appendInterval(kLogoSeconds)
        .appendCallback([this] {
          BlindAnimation(
              [this] {
                show(mainPanel("Category"), true);
                if (engine::SceneObject* logo = mainPanel("Logo")) world().destroy(logo);
              },
              [this] { RequestTrovaService(); }, kBlindSeconds);
        })
        .setOwner(this);
    return;
  }
  if (engine::SceneObject* logo = mainPanel("Logo")) world().destroy(logo);
  // Black at once, with no fade-in: the unfinished menu stays covered until SetCategoryUi fades
  // the blind out.
  if (engine::ui::Graphic* blind = blindGraphic()) blind->setTweenColor({0.f, 0.f, 0.f, 1.f});
  show(_blind, true);
  RequestTrovaService();
}

void MainScene::BuildScreen() {
  if (eCurrentType == SCREEN::CATEGORY)
    SetCategoryUi();
  else
    SetMainUi();
}

// --- the blind ----------------------------------------------------------------------------

engine::ui::Graphic* MainScene::blindGraphic() const {
  return _blind ? _blind->getComponent<engine::ui::Graphic>() : nullptr;
}

// Returns at once and leaves the work to the sequence: with a duration of 1 s, action1 runs at 1 s
// and action2 at 2 s. Either action may be empty, as the second one of OnClickBack is.
void MainScene::BlindAnimation(std::function<void()> action1, std::function<void()> action2,
                               float duration) {
  engine::ui::Graphic* blind = blindGraphic();
  // An earlier cover can have left the tint black, so it is cleared before the blind is shown;
  // otherwise the screen would jump to black instead of fading.
  if (blind) blind->setTweenColor({0.f, 0.f, 0.f, 0.f});
  show(_blind, true);
  // Without a blind the actions still come at their moments.
  auto fade = [blind, duration](engine::Sequence& s, float alpha) -> engine::Sequence& {
    return blind ? s.append(engine::fadeTo(blind, alpha, duration)) : s.appendInterval(duration);
  };
  engine::Sequence& transition = engine::sequence();
  fade(transition, 1.f).appendCallback([action1 = std::move(action1)] {
    if (action1) action1();
  });
  fade(transition, 0.f)
      .appendCallback([this, action2 = std::move(action2)] {
        if (action2) action2();
        show(_blind, false);
      })
      .setOwner(this);
}

// --- the title screen ---------------------------------------------------------------------

void MainScene::SetMainUi() {
  SetMainCategory();
  SetMainService();
}

void MainScene::SetMainCategory() {
  Util& util = Util::getInstance();
  auto& random = world().random();
  // Shown here too, so that a return to the title on a later visit finds it.
  show(mainPanel("Category"), true);
  for (int subject = 0; subject < 6; ++subject) {
    const std::string word = util.getCategoryName(subject);
    engine::SceneObject* button = mainPanel(("Category/" + word).c_str());
    if (!button) {
      engine::log("MainScene: no title button " + word);
      continue;
    }
    // Each loop jumps back to where it began; a loop stopped mid-jump would leave the button
    // a little off, so every new loop starts from the place the button first had.
    auto [home, first] = _categoryHome.try_emplace(word, button->localPosition());
    // The map keeps the position from the first call, so a rebuilt title ignores wherever a
    // stopped hop has left the button.
    if (!first) button->setLocalPosition(home->second);
    Hop(button, home->second, random, word);

    listen(button, [this, subject] {
      // Stops the hops of the title buttons. It has to come before BlindAnimation, whose own
      // sequence would otherwise be killed with them.
      engine::killAllTweens();
      // Set before the screen is built, since the auto-play switch looks up its category here.
      Util::getInstance().gameSubject = subject;
      // Built before the fade begins; the canvases change places only at full black.
      MakeCategoryUi(subject);
      BlindAnimation(
          [this] {
            show(canvasMain, false);
            show(canvasCategory, true);
            show(_topCategoryParent, true);
          },
          [this] { _isSpineTouchEnabled = true; }, kBlindSeconds);
    });
  }
}

void MainScene::Hop(engine::SceneObject* button, engine::Vec3 home, engine::Random& random,
                    const std::string& id) {
  // Each button draws its own height and a length of 3 to 5 s, so the six drift out of step
  // although each one repeats the same jump.
  float power = random.realClosed(kJumpMin, kJumpMax);
  float seconds = random.realClosed(kJumpSecondsMin, kJumpSecondsMax);
  engine::Sequence& hop = engine::sequence();
  // One jump per loop, and -1 repeats it without end until the tween is killed.
  hop.append(engine::jumpTo(button, home.xy(), power, 1, seconds)).setLoops(-1);
  if (!id.empty()) hop.setId(id);
}

void MainScene::SetMainService() {
  using Trova::TrovaSystem;
  listen(mainPanel("Service/option"), [this] { ShowOptionUi(); });
  listen(mainPanel("Service/trovaApps"), [] { TrovaSystem::instance().MoveCompany(kCompany); });

  TrovaSystem& trova = TrovaSystem::instance();
  engine::SceneObject* youtube = mainPanel("Service/Youtube");
  // The button is shown and wired only when its picture is there; without one the object stays as
  // the scene has it. The block for "More" below works the same way.
  if (auto picture = youtube ? trova.GetTxture(TrovaSystem::ETextureKind::Youtube) : nullptr) {
    engine::SceneObject* thumb = youtube->findChild("thumb");
    if (auto* image = thumb ? thumb->getComponent<engine::ui::RawImage>() : nullptr)
      image->texture = picture;
    show(youtube, true);
    listen(thumb, [] {
      // The info is read at the tap and not captured here, so the tap follows what the system
      // holds at that moment.
      TrovaSystem& t = TrovaSystem::instance();
      auto kind = t.youtubeInfo.kind;
      if (kind != Trova::Youtube::EKind::Channel && kind != Trova::Youtube::EKind::Video) return;
      t.MoveYoutube(t.youtubeInfo.key);
      t.SetLog(Trova::Log::Type::Click, Trova::Log::Kind::Youtube, t.youtubeInfo.key);
    });
  }
  engine::SceneObject* more = mainPanel("Service/More");
  if (auto picture = more ? trova.GetTxture(TrovaSystem::ETextureKind::More) : nullptr) {
    engine::SceneObject* icon = more->findChild("icon");
    if (auto* image = icon ? icon->getComponent<engine::ui::RawImage>() : nullptr)
      image->texture = picture;
    show(more, true);
    listen(icon, [] {
      TrovaSystem& t = TrovaSystem::instance();
      if (static_cast<int>(t.moreInfo.kind) < 0) return;
      t.MoveApp(t.moreInfo.action);
      t.SetLog(Trova::Log::Type::Click, Trova::Log::Kind::More, t.moreInfo.action);
    });
  }
}

// --- the option panel -------------------------------------------------------------------

int MainScene::storedScreenType() {
  // With nothing stored yet the mode counts as FULL, so the option row first offers Ratio.
  return engine::World::current().service<engine::Prefs>().get(
      MyPanel::PLAYER_SCREEN_KEY, static_cast<int>(MyPanel::eSType::FULL));
}

void MainScene::SetOptionUi() {
  engine::SceneObject* optionBg = _optionLayer ? _optionLayer->findChild("OptionBg") : nullptr;
  if (!optionBg) {
    engine::log("MainScene: the scene has no option panel");
    return;
  }
  listen(optionBg->find("Privacy/Button"), [] {
    using Trova::Module::Utility::PrivacyPolicy::SampleScene;
    Trova::TrovaSystem::instance().OpenWebView(SampleScene::pageUrl(SampleScene::kPrivacyPathKo));
  });

  // The sound buttons name the present state: "on" is shown while sound is on, and a tap on it
  // turns sound off and brings up "off". The handlers capture both by value, as these locals are
  // gone by the time of a tap.
  engine::Ref<engine::SceneObject> soundOn = optionBg->find("Sound/on");
  engine::Ref<engine::SceneObject> soundOff = optionBg->find("Sound/off");
  listen(soundOn.get(), [soundOn, soundOff] {
    show(soundOn, false);
    show(soundOff, true);
    Util::getInstance().setSoundEnabled(false);
  });
  listen(soundOff.get(), [soundOn, soundOff] {
    show(soundOn, true);
    show(soundOff, false);
    Util::getInstance().setSoundEnabled(true);
  });

  // MyPanel::GetScreenType answers FULL whatever was chosen, which would show the button of
  // the mode already in force and waste the first tap: the row reads the stored mode.
  engine::Ref<engine::SceneObject> ratio = optionBg->find("Scale/Ratio");
  engine::Ref<engine::SceneObject> full = optionBg->find("Scale/Full");
  bool fullNow = storedScreenType() == static_cast<int>(MyPanel::eSType::FULL);
  // The scale buttons work the other way round and name the mode a tap switches to: Ratio is shown
  // while FULL is in force.
  show(ratio, fullNow);
  show(full, !fullNow);
  // Writes no preference itself: storedScreenType relies on the panels to store the mode. A canvas
  // without a Panel child or a MyPanel is passed over.
  auto applyToPanels = [this](MyPanel::eSType type) {
    for (const auto& canvas : {canvasMain, canvasCategory, canvasTop}) {
      engine::SceneObject* panel = canvas ? canvas->findChild("Panel") : nullptr;
      if (auto* fit = panel ? panel->getComponent<MyPanel>() : nullptr) fit->SetScreenType(type);
    }
  };
  listen(ratio.get(), [ratio, full, applyToPanels] {
    show(full, true);
    show(ratio, false);
    applyToPanels(MyPanel::eSType::RATIO);
  });
  listen(full.get(), [ratio, full, applyToPanels] {
    show(ratio, true);
    show(full, false);
    applyToPanels(MyPanel::eSType::FULL);
  });

  listen(optionBg->findChild("close"), [this] { show(_optionLayer, false); });
}

void MainScene::ShowOptionUi() {
  engine::SceneObject* optionBg = _optionLayer ? _optionLayer->findChild("OptionBg") : nullptr;
  if (!optionBg) return;
  engine::Ref<engine::SceneObject> interrupt = _optionLayer->findChild("interrupt");
  optionBg->setLocalScale(engine::Vec3{kOptionStartScale, kOptionStartScale, 1.f});
  // Shown just while the panel grows from 0.7 to full size, 0.3 s in all; the end of the tween
  // hides it.
  show(interrupt, true);
  // SetOptionUi wires the sound buttons without choosing which one shows, so the state is read at
  // each opening.
  bool soundOn = Util::getInstance().isSoundEnabled;
  show(optionBg->find("Sound/on"), soundOn);
  show(optionBg->find("Sound/off"), !soundOn);
  engine::scaleTo(optionBg, engine::Vec2{1.f, 1.f}, kOptionGrowSeconds)
      .setEase(engine::Ease::OutBack)
      .onComplete([interrupt] { show(interrupt, false); });
  // Comes last, so the panel first appears at its start scale and with the right sound button.
  show(_optionLayer, true);
}

// --- the top bar --------------------------------------------------------------------------

void MainScene::OnClickBack() {
  // Characters stop answering before the fade starts; opening a category sets the flag again.
  _isSpineTouchEnabled = false;
  BlindAnimation(
      [this] {
        // The first visit keeps the title it set up; its loops stay stopped.
        if (eCurrentType == SCREEN::CATEGORY) {
          // A later visit opened straight on the category screen, so the title is set up here,
          // under full black. eCurrentType stays CATEGORY, and each further return repeats this,
          // which also restarts the hops a category tap killed.
          SetMainCategory();
          SetMainService();
        }
        show(canvasMain, true);
        show(canvasCategory, false);
        show(_topCategoryParent, false);
      },
      nullptr, kBlindSeconds);
}

void MainScene::OnClickContinue() {
  SetAutoBtn(FlipAutoPlay());
}

bool MainScene::FlipAutoPlay() {
  Util& util = Util::getInstance();
  int subject = util.gameSubject;
  // An index outside the list changes and stores nothing, and the answer is false.
  if (subject < 0 || static_cast<size_t>(subject) >= util.autoPlayList.size()) {
    engine::log("no auto-play switch for category " + std::to_string(subject));
    return false;
  }
  bool on = !util.autoPlayList[static_cast<size_t>(subject)];
  util.autoPlayList[static_cast<size_t>(subject)] = on;
  auto& prefs = engine::World::current().service<engine::Prefs>();
  // One key per category, holding 1 or 0, saved at once so that the choice does not depend on a
  // later save.
  prefs.set(PlayerPrefsName::format(PlayerPrefsName::AUTO_PLAY, util.getCategoryName(subject)),
            on ? 1 : 0);
  prefs.save();
  return on;
}

bool MainScene::IsAutoPlay() {
  Util& util = Util::getInstance();
  int subject = util.gameSubject;
  // The range tests come before the index, so a category without a switch reads as off.
  return subject >= 0 && static_cast<size_t>(subject) < util.autoPlayList.size() &&
         util.autoPlayList[static_cast<size_t>(subject)];
}

void MainScene::SetAutoBtn(bool) {
  // Read back from Util, so a flip that was refused for an unknown category shows as off.
  bool on = IsAutoPlay();
  engine::SceneObject* button =
      _topCategoryParent ? _topCategoryParent->findChild("continue") : nullptr;
  // On is drawn at full alpha, off at 150/255, about 0.59.
  if (auto* image = button ? button->getComponent<engine::ui::Graphic>() : nullptr)
    image->color = {1.f, 1.f, 1.f, on ? 1.f : kAutoOffAlpha};
}

// --- the category screen of a later visit ---------------------------------------------------

void MainScene::SetCategoryUi() {
  // The 0.5 s passes under the black blind that LoadSceen put up. One callback then builds the
  // screen and swaps the canvases, and a fade of 1 s uncovers them, so the blind is gone after
  // about 1.5 s.
  engine::sequence()
      .appendInterval(kCategoryDelay)
      .appendCallback([this] {
        MakeCategoryUi(Util::getInstance().gameSubject);
        show(canvasMain, false);
        show(canvasCategory, true);
        show(_topCategoryParent, true);
        // Set before the early return below, so a scene without a blind still gets its character
        // touches.
        _isSpineTouchEnabled = true;
        engine::ui::Graphic* blind = blindGraphic();
        if (!blind) return;
        engine::fadeTo(blind, 0.f, kBlindSeconds)
            .onComplete([this] { show(_blind, false); })
            .setOwner(this);
      })
      .setOwner(this);
}

// --- helpers ------------------------------------------------------------------------------

engine::SceneObject* MainScene::mainPanel(const char* path) const {
  // A missing canvas, panel or path gives null, which show ignores and listen logs.
  engine::SceneObject* panel = canvasMain ? canvasMain->findChild("Panel") : nullptr;
  return panel ? panel->find(path) : nullptr;
}

engine::SceneObject* MainScene::topPanel(const char* path) const {
  engine::SceneObject* panel = canvasTop ? canvasTop->findChild("Panel") : nullptr;
  // An empty path asks for the panel itself.
  if (!panel || !*path) return panel;
  return panel->find(path);
}

void MainScene::listen(engine::SceneObject* object, std::function<void()> action) {
  auto* button = object ? object->getComponent<engine::ui::Button>() : nullptr;
  if (!button) {
    engine::log("MainScene: no button at " + (object ? object->name() : std::string("(none)")));
    return;
  }
  // The title's setup runs again on returns from the category screen; without this, one tap would
  // run its action once for every setup so far.
  button->onClick.removeAll();
  button->onClick.add(this, std::move(action));
}
