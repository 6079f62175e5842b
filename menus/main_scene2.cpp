/*
 * Runs the menu as two screens in one scene: a choice of categories, and a game list copied from a
 * template for the category held in Util. Screen changes go through uncover(), which swaps objects
 * behind an opaque cover while taps and the back key are off. What is open is stacked in
 * _backKeyTypeList, whose top entry decides what the back key does, so each push needs its pop. A
 * tapped game either loads and launches or joins _progressObjList, whose head is the one being
 * downloaded; startDownload() and finishDownload() work through that queue.
 */
#include "menus/main_scene2.h"

#include <cmath>

#include "core/effect.h"
#include "core/load_bundles.h"
#include "core/my_alert.h"
#include "core/my_button.h"
#include "core/my_progress.h"
#include "core/my_string.h"
#include "core/parent_gate.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/audio/audio_source.h"
#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/files/data_folder.h"
#include "engine/host/host.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "menus/main_scene.h"
#include "menus/pack_download.h"

// The scene's values and buttons reach these members by the text names given here, so a changed
// name has to be matched in the scene.
RUMO_COMPONENT(MainScene2) {
  type.field("camera", &MainScene2::camera)
      .field("pannel", &MainScene2::pannel)
      .field("topPannel", &MainScene2::topPannel)
      .field("effectPrefab", &MainScene2::effectPrefab)
      .field("gameMenuPrefabs", &MainScene2::gameMenuPrefabs)
      .field("progressPrefab", &MainScene2::progressPrefab)
      .method("goCategoryGame", &MainScene2::goCategoryGame)
      .method("goGame", &MainScene2::goGame)
      .method("backCategory", &MainScene2::backCategory)
      .method("autoBtnClick", &MainScene2::autoBtnClick)
      .method("goScheme", &MainScene2::goScheme)
      .method("optionCall", &MainScene2::optionCall)
      .method("optionMenuCall", &MainScene2::optionMenuCall)
      .method("option_close", &MainScene2::option_close)
      .method("setMode", &MainScene2::setMode)
      .method("CloseNotice", &MainScene2::CloseNotice);
}

// Static, so it outlives the component: when the menu scene is loaded again after a game, the logo
// is skipped.
bool MainScene2::isStart = true;

namespace {

// Exists for its initialiser, which registers the reset during static initialisation. Without it
// an application reset would leave isStart false and the logo would not come back.
const bool kResetsRegistered = [] {
  engine::AppContext::onReset([] { MainScene2::isStart = true; });
  return true;
}();

constexpr const char* kCategoryNames[] = {"rescue", "job", "repair", "color", "habit", "popular"};
constexpr size_t kCopies = 2;      // the scrolling band shows each character twice
constexpr size_t kCharacters = 4;  // per copy
constexpr float kParentFactor = 100.f;

void show(engine::SceneObject* object, bool active) {
  if (object) object->setActive(active);
}

// Null objects and objects without a MyButton are passed over, so callers can hand in the result
// of a failed lookup.
void enable(engine::SceneObject* object, bool enabled) {
  if (auto* button = object ? object->getComponent<MyButton>() : nullptr)
    button->setInteractable(enabled);
}

void playSound(const char* path) {
  SoundManager::getInstance().playEffect(path);
}

}  // namespace

// --- start -----------------------------------------------------------------------------------

void MainScene2::onStart() {
  // Sets up the shared state with input off, then takes one of two ways: a first visit shows the
  // logo and leaves the rest to startScene(), a later one opens the game list of the category
  // still held in Util::gameSubject.
  Util& util = Util::getInstance();
  _progressObjList.clear();
  _spineList.clear();
  util._camera = camera;
  _isTouchEnabled = false;
  _isBackKeyEnabled = false;
  _curTime = -1;
  // NONE is the bottom entry: with nothing else open, the back key finds it and asks about
  // quitting.
  _backKeyTypeList = {BackKeyType::NONE};
  SoundManager::getInstance().playBackground(kMenuMusic);

  engine::SceneObject* top = topPannel.get();
  engine::SceneObject* backBtn = top ? top->findChild("back_btn") : nullptr;
  // backCategory() plays its own sound, so a click sound here would be a second one.
  if (auto* button = backBtn ? backBtn->getComponent<MyButton>() : nullptr)
    button->clickSound = MyButton::ClickSound::NONE;
  _autoBtnObj = top ? top->findChild("auto_btn") : nullptr;

  engine::SceneObject* category = pannel ? pannel->findChild("Category") : nullptr;
  _categoryMenuList.clear();
  auto& random = world().random();
  for (const char* name : kCategoryNames) {
    engine::SceneObject* button = category ? category->findChild(name) : nullptr;
    if (!button) {
      engine::log(std::string("MainScene2: no category button ") + name);
      continue;
    }
    _categoryMenuList.push_back(button);
    MainScene::Hop(button, button->localPosition(), random);
  }

  if (isStart) {
    playSound(kLogoSound);
    _startCnt = 0;
    isStart = false;
    // Transparent for now; startScene() fades this cover in over the logo.
    _startBlindImg = blind(0.f)->getComponent<engine::ui::Image>();
    // The set-up brings the count to 1 at the end of this block, and startScene() returns at once.
    // After 1 s this callback makes it 2 and the title opens.
    engine::sequence()
        .appendInterval(kFirstVisitSeconds)
        .appendCallback([this] {
          ++_startCnt;
          startScene();
        })
        .setOwner(this);
    // The set-up is the other condition the title waits for; the logo's second is the first.
    ++_startCnt;
    startScene();
    return;
  }

  // This visit lands on a category screen, so the stack becomes NONE, CATEGORY and the first back
  // press leads to the categories, not to the quit alert.
  _backKeyTypeList.push_back(BackKeyType::CATEGORY);
  if (engine::SceneObject* logo = pannel ? pannel->findChild("Logo") : nullptr)
    world().destroy(logo);
  makeGameMenu();
  engine::startTask(this, schemeTask(), "schemeTask");
  // Opaque from the start, because uncover() is called without a fade-in and the new screen must
  // not be seen before it is ready.
  engine::SceneObject* cover = blind(1.f);
  show(backBtn, true);
  show(_autoBtnObj.get(), true);
  setAutoBtn(false);
  uncover(cover, false, nullptr, [this] { enableInput(true); });
}

// Called once per finished condition, but works only on the call that finds the count at
// kStartConditions. Zeroing the count makes a further call stop at the check.
void MainScene2::startScene() {
  if (_startCnt != kStartConditions) return;
  _startCnt = 0;
  engine::startTask(this, schemeTask(), "schemeTask");
  engine::ui::Image* image = _startBlindImg.get();
  if (!image) return;
  uncover(
      &image->object(), true,
      [this] {
        show(pannel ? pannel->findChild("Category") : nullptr, true);
        if (engine::SceneObject* logo = pannel ? pannel->findChild("Logo") : nullptr)
          world().destroy(logo);
      },
      [this] { enableInput(false); });
}

// --- the category screen ---------------------------------------------------------------------

void MainScene2::goCategoryGame(int idx) {
  // Drops taps that arrive during a fade or while an alert has switched touches off. Clearing the
  // flag at once also keeps a double tap from building two screens.
  if (!_isTouchEnabled) return;
  _isTouchEnabled = false;
  _isBackKeyEnabled = false;
  // Must be set before makeGameMenu() runs: the visible screen, the paths of the games and their
  // count all derive from it.
  Util::getInstance().gameSubject = idx;
  setAutoBtn(false);
  uncover(
      blind(0.f), true,
      [this] {
        show(pannel ? pannel->findChild("Category") : nullptr, false);
        makeGameMenu();
        show(topPannel ? topPannel->findChild("back_btn") : nullptr, true);
        show(_autoBtnObj.get(), true);
      },
      [this] {
        // Pushed together with the return of input, so the back key cannot leave a screen that is
        // still opening.
        _backKeyTypeList.push_back(BackKeyType::CATEGORY);
        enableInput(true);
      });
}

// Replaces the previous copy of the template and shows only the child named after the subject:
// with gameSubject 2, child "2" is visible and its siblings are hidden.
void MainScene2::makeGameMenu() {
  if (_gameMenuObj) world().destroy(_gameMenuObj.get());
  engine::SceneObject* parent = pannel ? pannel->findChild("GameMenu") : nullptr;
  if (!gameMenuPrefabs || !parent) {
    engine::log("MainScene2: no category template or GameMenu");
    return;
  }
  engine::SceneObject* menu = engine::instantiate(
      *gameMenuPrefabs, parent,
      {.localPosition = engine::Vec3{0.f, 0.f, 0.f}, .localScale = engine::Vec3{1.f, 1.f, 1.f}});
  _gameMenuObj = menu;
  const std::string subject = std::to_string(Util::getInstance().gameSubject);
  for (const auto& child : menu->children()) show(child.get(), child->name() == subject);
  menuSetting();
}

// Subject 2 and game 3 give the path "2/Menu/3". Null stands for no menu or no such entry, and
// callers must check for it.
engine::SceneObject* MainScene2::gameEntry(int idx) const {
  if (!_gameMenuObj) return nullptr;
  return _gameMenuObj->find(std::to_string(Util::getInstance().gameSubject) + "/Menu/" +
                            std::to_string(idx));
}

engine::SceneObject* MainScene2::gameButton(int idx) const {
  engine::SceneObject* entry = gameEntry(idx);
  return entry ? entry->findChild("game") : nullptr;
}

// Prepares the freshly built screen: starts the endless scroll, collects the characters for
// touchCharacters() and connects the game buttons. All of it depends on Bg being found.
void MainScene2::menuSetting() {
  engine::SceneObject* screen =
      _gameMenuObj ? _gameMenuObj->findChild(std::to_string(Util::getInstance().gameSubject))
                   : nullptr;
  engine::SceneObject* bg = screen ? screen->findChild("Bg") : nullptr;
  if (!bg) {
    engine::log("MainScene2: the category screen has no Bg");
    return;
  }
  // The loop is owned by this component, not by the band, so it can outlast the menu it moves. The
  // callback therefore checks a Ref.
  engine::Ref<engine::SceneObject> bgRef = bg;
  // From x = 0 the band glides to -2048 in 10.24 s, 200 units a second, then jumps back to 0 and
  // repeats. The jump goes unnoticed only if the picture at -2048 matches the one at 0.
  engine::sequence()
      .append(engine::moveXTo(bg, kScrollX, kScrollSeconds))
      .appendCallback([bgRef] {
        if (engine::SceneObject* b = bgRef.get()) {
          engine::Vec3 p = b->localPosition();
          b->setLocalPosition({0.f, p.y, p.z});
        }
      })
      .setLoops(-1)
      .setOwner(this);

  // The order matters: with every character present, copy "1" fills places 0 to 3 and copy "2"
  // places 4 to 7, and touchCharacters() finds a twin by stepping kCharacters up or down.
  _spineList.clear();
  for (const char* group : {"1", "2"}) {
    engine::SceneObject* copy = bg->findChild(group);
    engine::SceneObject* container =
        copy && !copy->children().empty() ? copy->children().front().get() : nullptr;
    for (size_t k = 0; k < kCharacters; ++k) {
      engine::SceneObject* spine = container ? container->findChild(std::to_string(k)) : nullptr;
      if (!spine) {
        engine::log(std::string("MainScene2: band ") + group + " lacks character " +
                    std::to_string(k));
        continue;
      }
      _spineList.push_back(spine);
      if (auto* skeleton = spine->getComponent<engine::SkeletonAnimation>()) {
        engine::Ref<engine::SceneObject> self = spine;
        skeleton->onComplete.add(this, [self](const engine::TrackEvent& e) {
          if (engine::SceneObject* s = self.get()) MainScene::OnSpineComplete(s, e.track);
        });
      }
    }
  }

  Util& util = Util::getInstance();
  for (int i = 0; i < util.getGameCnt(util.gameSubject); ++i)
    listen(gameButton(i), [this, i] { goGame(i); });
  changeGameMenu();
}

// Brings the "down" marks in line with what still has to be fetched. Runs when the screen is
// built, after a finished download and after a failed bundle load, when the answer may have
// changed.
void MainScene2::changeGameMenu() {
  Util& util = Util::getInstance();
  for (int i = 0; i < util.getGameCnt(util.gameSubject); ++i) {
    engine::SceneObject* button = gameButton(i);
    if (!button) continue;
    // goGame() and addProgress() choose the sound by what the tap does, so the button itself stays
    // silent.
    if (auto* my = button->getComponent<MyButton>()) my->clickSound = MyButton::ClickSound::NONE;
    show(button->findChild("down"),
         util.isDownEnabled(util.getGameName(util.gameSubject, i), false));
  }
}

// The argument is not read: the look comes from MainScene::IsAutoPlay(), so it must be flipped
// before this call. On is opaque, off has an alpha of 150/255, about 0.59.
void MainScene2::setAutoBtn(bool) {
  auto* image = _autoBtnObj ? _autoBtnObj->getComponent<engine::ui::Graphic>() : nullptr;
  if (image) image->color = {1.f, 1.f, 1.f, MainScene::IsAutoPlay() ? 1.f : kAutoOffAlpha};
}

void MainScene2::autoBtnClick() {
  Util::getInstance().sendAnalytics("MainScene2", "auto", "");
  MainScene::FlipAutoPlay();
  setAutoBtn(false);
}

// Leaves the game list for the categories. It pops the CATEGORY entry itself, so backKeyReturn()
// must not pop it as well.
void MainScene2::backCategory() {
  playSound("Sound/btn_2");
  popBackKey();
  _spineList.clear();
  _isTouchEnabled = false;
  _isBackKeyEnabled = false;
  enableTopButtons(false);
  // The bars lived on the buttons of this screen.
  stopDownload();
  // Only the references are dropped here; the bars go with the menu once the cover is opaque. The
  // download is stopped first, so that none of its steps still works on the queue.
  _progressObjList.clear();
  uncover(
      blind(0.f), true,
      [this] {
        if (_gameMenuObj) world().destroy(_gameMenuObj.get());
        show(pannel ? pannel->findChild("Category") : nullptr, true);
        show(topPannel ? topPannel->findChild("back_btn") : nullptr, false);
        show(_autoBtnObj.get(), false);
      },
      [this] { enableInput(false); });
}

// --- touches and the back key ----------------------------------------------------------------

void MainScene2::onLateUpdate() {
  Util& util = Util::getInstance();
  if (util.isPause || util.isButtonPressed) return;
  auto& input = world().service<engine::Input>();
  // The back key is handled first: when it clears _isTouchEnabled, a press in the same frame no
  // longer reaches the characters.
  if (input.backReleasedThisFrame() && _isBackKeyEnabled) backKeyReturn();
  if (input.pressedThisFrame() && _isTouchEnabled) touchCharacters();
}

// Shows a spark wherever the touch falls, then takes the first character in list order whose
// centre is at most 150 units away, which need not be the nearest.
void MainScene2::touchCharacters() {
  engine::SceneObject* panel = pannel.get();
  if (!panel) return;
  engine::Vec2 p = Util::getInstance().getTouchPos(panel);
  MainScene::PlaySpark(effectPrefab, panel, p);
  size_t found = _spineList.size();
  for (size_t k = 0; k < _spineList.size(); ++k) {
    engine::SceneObject* spine = _spineList[k].get();
    if (!spine) continue;
    // Its own place, its container's (counted a hundred times), its copy's and the band's.
    engine::Vec2 at = spine->localPosition().xy();
    engine::SceneObject* parent = spine->parent();
    engine::SceneObject* grand = parent ? parent->parent() : nullptr;
    engine::SceneObject* great = grand ? grand->parent() : nullptr;
    // For example, a character at x = 50, in a container at 3, in a copy at 2048, on a band
    // scrolled to -1000, counts as 50 + 300 + 2048 - 1000 = 1398. At its own height, touches from
    // 1248 to 1548 hit it.
    if (parent) at = at + parent->localPosition().xy() * kParentFactor;
    if (grand) at = at + grand->localPosition().xy();
    if (great) at = at + great->localPosition().xy();
    engine::Vec2 d = at - p;
    if (std::sqrt(d.x * d.x + d.y * d.y) <= kTouchRadius) {
      found = k;
      break;
    }
  }
  // The bound is tested first, because found equals the size when nothing was hit. Characters are
  // listed under the names "0" to "3", so one called "animation" has been renamed since; it gets
  // the spark and nothing more.
  if (found == _spineList.size() || _spineList[found]->name() == "animation") return;
  // The twin in the other copy: 1 gives 5, 6 gives 2. Both play, so the two copies keep showing
  // the same.
  size_t partner = found < kCharacters ? found + kCharacters : found - kCharacters;
  for (size_t k : {found, partner}) {
    engine::SceneObject* spine = k < _spineList.size() ? _spineList[k].get() : nullptr;
    if (!spine) continue;
    MainScene::PlayTouched(spine);
    // Only the tapped one sounds, otherwise the clip would play twice at once.
    if (k != found) continue;
    if (auto* source = spine->getComponent<engine::AudioSource>(); source && source->clip())
      SoundManager::getInstance().playEffect(source->clip(), 0.f, false, kTouchVolume);
  }
}

// Acts on the top entry alone, and an empty stack counts as NONE. Apart from POPUP, entries are
// popped by the called method or by the alert's answer, not here.
void MainScene2::backKeyReturn() {
  BackKeyType last = _backKeyTypeList.empty() ? BackKeyType::NONE : _backKeyTypeList.back();
  MyAlert* alert = _curAlertObj ? _curAlertObj->getComponent<MyAlert>() : nullptr;
  switch (last) {
    case BackKeyType::NONE:
      // Touches stay off while the question is open, and any answer but 0 gives them back.
      _isTouchEnabled = false;
      showAlert(BackKeyType::FINISH_ALERT, MyString::MSG_Finish, MyString::Yes, MyString::No,
                [this](int answer) {
                  if (answer == 0)
                    world().service<engine::Host>().quit();
                  else
                    _isTouchEnabled = true;
                });
      break;
    case BackKeyType::CATEGORY:
      backCategory();
      break;
    case BackKeyType::OPTION:
      option_close();
      break;
    // Back means refusal for these two: the right button of the quit alert is "No", and in the
    // download alert any answer but 0 empties the queue.
    case BackKeyType::FINISH_ALERT:
    case BackKeyType::DOWNLOAD_ALERT:
      if (alert) alert->onClickRightBtn();
      break;
    // These alerts have an empty right label, so back presses the left button, the only labelled
    // one.
    case BackKeyType::SERVER_CHECK:
    case BackKeyType::UPDATE:
    case BackKeyType::DOWN_CHECK:
    case BackKeyType::LOAD_FAIL:
      if (alert) alert->onClickLeftBtn();
      break;
    case BackKeyType::POPUP:
      popBackKey();
      break;
    case BackKeyType::PARENT_GATE:
      if (auto* gate = _parentGateObj ? _parentGateObj->getComponent<ParentGate>() : nullptr)
        gate->close();
      break;
    // Back is ignored; the entry goes when the alert itself is answered.
    case BackKeyType::NETWORK_ERROR:
      break;
  }
}

// Removes the top entry without looking at its kind, so it may only be called while the caller's
// own entry is on top.
void MainScene2::popBackKey() {
  if (!_backKeyTypeList.empty()) _backKeyTypeList.pop_back();
}

void MainScene2::showAlert(BackKeyType kind, const std::string& message, const std::string& left,
                           const std::string& right, std::function<void(int)> answer) {
  _backKeyTypeList.push_back(kind);
  Util& util = Util::getInstance();
  engine::SceneObject* alert = util.alertPrefab && topPannel
                                   ? engine::instantiate(*util.alertPrefab, topPannel.get())
                                   : nullptr;
  auto* box = alert ? alert->getComponent<MyAlert>() : nullptr;
  if (!box) {
    // Without the alert nothing could ever answer: the stack must not keep the entry.
    engine::log("MainScene2: no alert template for \"" + message + "\"");
    popBackKey();
    // The value 1 reads as refusal where the answer is checked: the quit question gives touches
    // back, the download question empties the queue. Callers that ignore the value go on as if
    // confirmed.
    if (answer) answer(1);
    return;
  }
  _curAlertObj = alert;
  box->setAlert(message, left, right);
  // The entry is popped before the answer runs, so an answer that opens another alert pushes it
  // onto a stack that no longer holds this one.
  box->alertEvent.add(this, [this, answer = std::move(answer)](int button) {
    popBackKey();
    if (answer) answer(button);
  });
}

// --- the game buttons ------------------------------------------------------------------------

void MainScene2::goGame(int idx) {
  // What a tap means depends on whether the game must be downloaded and whether the queue is
  // empty. With A and B both to be fetched, tapping A queues and starts it, tapping B queues it
  // behind, and tapping A again drops A and starts B.
  if (!_isTouchEnabled) return;
  Util& util = Util::getInstance();
  const std::string key = util.getGameName(util.gameSubject, idx);
  util.gameName = key;
  _selectedMenuObj = gameButton(idx);

  if (util.isDirectPlay) {
    playSound("Sound/btn_1");
    enable(_selectedMenuObj.get(), false);
    // Set before makeGameObj(), so the event is in place however soon the game is made.
    util.setFinishMakeGameEvent([this] { goGame2(true); }, this);
    util.makeGameObj();
    return;
  }
  bool mustDownload = util.isDownEnabled(key, false);
  if (_progressObjList.empty()) {
    playSound("Sound/btn_1");
    if (mustDownload) {
      addProgress(idx);
      goGame2(false);
      return;
    }
    // Keeps a second tap from starting the same load again; loadBundles() enables the button if
    // the load fails.
    enable(_selectedMenuObj.get(), false);
    loadBundles();
    return;
  }
  if (mustDownload) {
    addProgress(idx);
    return;
  }
  // A game that needs no download is not launched while anything is queued. The tap ends in this
  // alert, and any answer gives touches back.
  playSound("Sound/btn_1");
  _isTouchEnabled = false;
  showAlert(BackKeyType::DOWN_CHECK, MyString::MSG_Down_Check, MyString::Confirm, "",
            [this](int) { _isTouchEnabled = true; });
}

// Returns the size of the list when the game is not queued, so callers compare with size().
// Destroyed bars are skipped, so a smaller index points to a live one.
size_t MainScene2::queuedIndexOf(const std::string& key) const {
  for (size_t i = 0; i < _progressObjList.size(); ++i) {
    const engine::SceneObject* bar = _progressObjList[i].get();
    if (bar && (bar->name() == key || bar->name() == key + kRunning)) return i;
  }
  return _progressObjList.size();
}

void MainScene2::addProgress(int idx) {
  Util& util = Util::getInstance();
  const std::string key = util.getGameName(util.gameSubject, idx);
  if (size_t i = queuedIndexOf(key); i < _progressObjList.size()) {
    engine::SceneObject* bar = _progressObjList[i].get();
    // Read before the bar is destroyed. A head whose download failed still carries the mark, so
    // tapping it out also moves the queue on.
    bool running = bar->name() == key + kRunning;
    world().destroy(bar);
    _progressObjList.erase(_progressObjList.begin() + static_cast<std::ptrdiff_t>(i));
    playSound("Sound/btn_2");
    // A waiting bar can go without disturbing the download at the head.
    if (!running) return;
    stopDownload();
    if (_progressObjList.empty())
      enableBackAndTop();
    else
      startDownload();
    return;
  }
  playSound("Sound/btn_1");
  engine::SceneObject* entry = gameEntry(idx);
  if (!entry || !progressPrefab) {
    engine::log("MainScene2: no entry or bar template for game " + std::to_string(idx));
    return;
  }
  _progressObjList.push_back(MainScene::MakeProgressBar(*progressPrefab, entry, key, idx));
}

// With true it fades to the cover and launches the game; with false it starts the queue, after a
// question when there is no Wi-Fi.
void MainScene2::goGame2(bool isCheck) {
  if (isCheck) {
    _isTouchEnabled = false;
    _isBackKeyEnabled = false;
    enableTopButtons(false);
    engine::SceneObject* cover = blind(0.f);
    engine::sequence()
        .append(engine::fadeTo(cover->getComponent<engine::ui::Image>(), 1.f, kBlindInSeconds))
        .appendCallback([this] { engine::startTask(this, replaceScene(), "replaceScene"); })
        .setOwner(this);
    return;
  }
  Util& util = Util::getInstance();
  // Agreeing once sets isWifiCheck in Util, so later downloads start without asking again.
  if (util.isWifiConnected() || util.isWifiCheck) {
    startDownload();
    return;
  }
  showAlert(BackKeyType::DOWNLOAD_ALERT, MyString::MSG_Down_Wifi, MyString::Confirm, "",
            [this](int answer) {
              if (answer == 0) {
                Util::getInstance().isWifiCheck = true;
                startDownload();
                return;
              }
              // Declined: nothing of the queue is fetched, so no bar of it may stay.
              for (const auto& bar : _progressObjList)
                if (bar) world().destroy(bar.get());
              _progressObjList.clear();
              _isTouchEnabled = true;
            });
}

// The wait moves the scene load out of the fade callback that starts this task.
engine::Task MainScene2::replaceScene() {
  co_await engine::nextFrame();
  world().loadScene("GameScene");
}

// Both outcomes arrive through the event, which is connected before the load begins. On success
// the button stays off while the screen fades; on failure it is given back, and the marks are
// refreshed once the alert is answered.
void MainScene2::loadBundles() {
  engine::SceneObject* holder = world().createObject("Load", topPannel.get());
  holder->setLocalScale(1.f);
  holder->setLocalPosition(engine::Vec3{0.f, 0.f, 0.f});
  auto* load = holder->addComponent<LoadBundles>();
  load->loadBundlesEvent.add(this, [this](bool loaded) {
    if (loaded) {
      enable(_selectedMenuObj.get(), false);
      goGame2(true);
      return;
    }
    enable(_selectedMenuObj.get(), true);
    showAlert(BackKeyType::LOAD_FAIL, MyString::MSG_Load_Fail, MyString::Confirm, "",
              [this](int) { changeGameMenu(); });
  });
  load->loadBundles(Util::getInstance().gameName);
}

// --- the download queue ----------------------------------------------------------------------

void MainScene2::startDownload() {
  // Stopping first means that one task at most is fetching and that no pending finish step starts
  // another.
  stopDownload();
  // A bar can be destroyed while its reference stays listed. Dead ones are dropped when they reach
  // the front.
  while (!_progressObjList.empty() && !_progressObjList.front())
    _progressObjList.erase(_progressObjList.begin());
  if (_progressObjList.empty()) return;
  engine::Ref<engine::SceneObject> bar = _progressObjList.front();
  // The key is the bar's name before the mark; a head that failed before has it already.
  std::string key = bar->name();
  // A bar named "abc" becomes "abc_start". Started again, it loses those 6 characters for the key,
  // so "abc" is fetched both times and the mark is never doubled.
  if (key.ends_with(kRunning))
    key.resize(key.size() - std::string_view(kRunning).size());
  else
    bar->setName(key + kRunning);
  engine::SceneObject* fill = bar->findChild("progress");
  Util& util = Util::getInstance();
  // The first callback takes away the back key and the top buttons; enableBackAndTop() returns
  // them when the queue is empty, not between two downloads. The second holds a Ref, because the
  // bar may be destroyed while the task runs.
  _downTask = engine::startTask(
      this,
      PackDownload::fetchGame(
          world(), util.downUrl + kContentFolder, key, util.getCommonStr(util.gameSubject),
          fill ? fill->getComponent<MyProgress>() : nullptr,
          [this] {
            _isBackKeyEnabled = false;
            enableTopButtons(false);
          },
          [this, bar](bool stored) {
            if (stored) {
              finishDownload(bar);
              return;
            }
            // The bar stays at the head until its game is tapped out of the queue.
            showAlert(BackKeyType::NETWORK_ERROR, MyString::MSG_Network_Fail, MyString::Confirm, "",
                      nullptr);
          }),
      "downResources");
}

// After 0.1 s the bar goes and the marks are refreshed; after 0.2 s the next download starts, or
// the back key returns if none is left. The sequence is kept in _finishTween so that
// stopDownload() can cut it short between these steps.
void MainScene2::finishDownload(engine::Ref<engine::SceneObject> bar) {
  _finishTween = &engine::sequence()
                      .appendInterval(kFinishStepSeconds)
                      .appendCallback([this, bar] {
                        std::erase(_progressObjList, bar);
                        if (bar) world().destroy(bar.get());
                        changeGameMenu();
                      })
                      .appendInterval(kFinishStepSeconds)
                      .appendCallback([this] {
                        // This sequence is over: the next download must not stop it.
                        _finishTween.reset();
                        if (_progressObjList.empty())
                          enableBackAndTop();
                        else
                          startDownload();
                      })
                      .setOwner(this);
}

// Ends both things that can move the queue on, the task and the pause after it. If either
// survived, it could still start the next download. Also called when nothing is running.
void MainScene2::stopDownload() {
  _downTask.stop();
  if (engine::Tween* t = _finishTween.get()) t->kill();
  _finishTween.reset();
}

void MainScene2::enableTopButtons(bool enabled) {
  enable(topPannel ? topPannel->findChild("back_btn") : nullptr, enabled);
  enable(_autoBtnObj.get(), enabled);
}

// Leaves _isTouchEnabled alone, because the game buttons stay tappable during downloads to change
// the queue.
void MainScene2::enableBackAndTop() {
  _isBackKeyEnabled = true;
  enableTopButtons(true);
}

// --- the option panel, modes and the cross-promotion -----------------------------------------

void MainScene2::optionCall() {
  // The template is an object already in the scene. Touches and the stack are changed only after
  // both lookups succeed, so a failure leaves the menu usable.
  engine::SceneObject* source = topPannel ? topPannel->findChild("Option2") : nullptr;
  if (!source || !pannel) {
    engine::log("MainScene2: no option template");
    return;
  }
  _isTouchEnabled = false;
  _backKeyTypeList.push_back(BackKeyType::OPTION);
  engine::SceneObject* panel = engine::instantiate(*source, pannel.get(),
                                                   {.active = true,
                                                    .name = "Option",
                                                    .localPosition = engine::Vec3{0.f, 0.f, 0.f},
                                                    .localScale = engine::Vec3{1.f, 1.f, 1.f}});
  _optionObj = panel;
  engine::SceneObject* layer = panel->findChild("Layer");
  engine::SceneObject* bg = layer ? layer->findChild("Bg") : nullptr;
  if (layer) {
    engine::Ref<engine::SceneObject> interrupt = layer->findChild("interrupt");
    engine::scaleTo(layer, engine::Vec2{1.f, 1.f}, kOptionGrowSeconds)
        .setEase(engine::Ease::OutBack)
        .onComplete([this, interrupt] {
          if (interrupt) world().destroy(interrupt.get());
        })
        .setOwner(this);
  }
  // The panel is already open and on the stack, so without a Bg only the button set-up is skipped
  // and the back key still closes it.
  if (!bg) return;
  engine::SceneObject* close = bg->findChild("close");
  if (auto* button = close ? close->getComponent<MyButton>() : nullptr)
    button->clickSound = MyButton::ClickSound::NONE;
  listen(close, [this] { option_close(); });
  bool on = Util::getInstance().isSoundEnabled;
  show(bg->find("sound/btn_on"), on);
  show(bg->find("sound/btn_off"), !on);
}

// Expects OPTION on top of the stack, since popBackKey() takes whatever is there.
void MainScene2::option_close() {
  playSound("Sound/btn_2");
  _isTouchEnabled = true;
  if (_optionObj) world().destroy(_optionObj.get());
  popBackKey();
}

void MainScene2::optionMenuCall(int kind) {
  Util& util = Util::getInstance();
  util.sendAnalytics("MainScene2", "option", std::to_string(kind));
  switch (kind) {
    case 0:
      util.showWebView(Util::WebViewType::BOARD);
      break;
    case 1:
      util.sendMail();
      break;
    case 5:
      util.showWebView(Util::WebViewType::QUESTION);
      break;
    case 7:
      util.showWebView(Util::WebViewType::PARENT);
      break;
    case 6: {
      // With sound on, the new state is false, so btn_off is shown and the setting is switched
      // off. The setting changes even if the panel is not found.
      bool on = !util.isSoundEnabled;
      engine::SceneObject* bg = _optionObj ? _optionObj->find("Layer/Bg") : nullptr;
      show(bg ? bg->find("sound/btn_on") : nullptr, on);
      show(bg ? bg->find("sound/btn_off") : nullptr, !on);
      util.setSoundEnabled(on);
      break;
    }
    default:
      break;
  }
}

// After 0.1 s, mode 0 shows an alert that ends the application and mode 1 one that leads to the
// store; other modes do nothing. The answer's value is ignored, so either button, the back key or
// a missing alert template has the same result.
void MainScene2::setMode(int mode) {
  engine::sequence()
      .appendInterval(kModeDelaySeconds)
      .appendCallback([this, mode] {
        if (mode == 0) {
          _isTouchEnabled = false;
          showAlert(BackKeyType::SERVER_CHECK, MyString::MSG_Server_Check, MyString::Confirm, "",
                    [this](int) { world().service<engine::Host>().quit(); });
        } else if (mode == 1) {
          _isTouchEnabled = false;
          showAlert(BackKeyType::UPDATE, MyString::MSG_Update, MyString::Confirm, "",
                    [](int) { Util::getInstance().goPlayStore("", true); });
        }
      })
      .setOwner(this);
}

// Puts the cross-promotion picture on the category screen. Each missing piece ends the task early
// and leaves the image as it was.
engine::Task MainScene2::schemeTask() {
  Util& util = Util::getInstance();
  auto name = util.schemeInfo.find("imgName");
  if (name == util.schemeInfo.end() || name->second.empty()) co_return;
  // The pack is kept in Util once loaded, so later visits skip the load.
  if (!util.schemeBundle) {
    auto path = world().service<engine::DataFolder>().pathOf(name->second);
    if (!path) {
      engine::log("MainScene2: no stored pack " + name->second);
      co_return;
    }
    auto request = world().service<engine::Content>().loadPack(*path);
    while (!request->done) co_await engine::seconds(kSchemePollSeconds);
    if (!request->pack) {
      engine::log("MainScene2: the cross-promotion pack failed: " + request->error);
      co_return;
    }
    util.schemeBundle = request->pack;
  }
  auto source = util.schemeBundle->findTemplate("scheme");
  engine::SceneObject* image = pannel ? pannel->find("Category/scheme") : nullptr;
  auto* target = image ? image->getComponent<engine::ui::Image>() : nullptr;
  if (!source || !target) co_return;
  // Only its picture is wanted: the copy goes once the picture is taken.
  engine::SceneObject* copy = engine::instantiate(*source, nullptr, {.active = false});
  // Shared ownership keeps the sprite alive after the copy is destroyed. A SpriteRenderer's
  // picture is preferred to an Image's.
  std::shared_ptr<engine::Sprite> sprite;
  if (auto* renderer = copy->getComponent<engine::SpriteRenderer>()) sprite = renderer->sprite;
  if (auto* picture = copy->getComponent<engine::ui::Image>(); picture && !sprite)
    sprite = picture->sprite;
  world().destroy(copy);
  if (!sprite) co_return;
  target->sprite = sprite;
  target->setNativeSize();
}

void MainScene2::goScheme() {
  Util& util = Util::getInstance();
  auto link = util.schemeInfo.find("packageName");
  if (link == util.schemeInfo.end()) return;
  util.goPlayStore(link->second, false);
}

void MainScene2::CloseNotice() {
  if (engine::SceneObject* notice = world().findPath("Notice_Canvas(Clone)"))
    world().destroy(notice);
}

void MainScene2::StartWebView(engine::SceneObject*, int) {}

// --- helpers ---------------------------------------------------------------------------------

engine::SceneObject* MainScene2::blind(float alpha) {
  return MainScene::MakeLayerBlind(topPannel.get(), alpha);
}

// The cover must carry an Image. Without fadeIn it must already be opaque, because atBlack then
// runs with no fade before it and its changes would be seen.
void MainScene2::uncover(engine::SceneObject* cover, bool fadeIn, std::function<void()> atBlack,
                         std::function<void()> atEnd) {
  auto* image = cover->getComponent<engine::ui::Image>();
  engine::Ref<engine::SceneObject> coverRef = cover;
  engine::Sequence& fade = engine::sequence();
  if (fadeIn) fade.append(engine::fadeTo(image, 1.f, kBlindInSeconds));
  fade.appendCallback([atBlack = std::move(atBlack)] {
        if (atBlack) atBlack();
      })
      .append(engine::fadeTo(image, 0.f, kBlindOutSeconds))
      .appendCallback([this, coverRef, atEnd = std::move(atEnd)] {
        // Runs before the cover is destroyed, which may have happened already, hence the Ref.
        if (atEnd) atEnd();
        if (coverRef) world().destroy(coverRef.get());
      })
      .setOwner(this);
}

void MainScene2::enableInput(bool withTopButtons) {
  _isTouchEnabled = true;
  _isBackKeyEnabled = true;
  // The category screen passes false because these buttons are hidden there; opening a game list
  // switches them on.
  if (withTopButtons) enableTopButtons(true);
}

// Earlier handlers are removed first, so connecting a button again does not run its action twice
// per tap.
void MainScene2::listen(engine::SceneObject* object, std::function<void()> action) {
  auto* button = object ? object->getComponent<engine::ui::Button>() : nullptr;
  if (!button) return;
  button->onClick.removeAll();
  button->onClick.add(this, std::move(action));
}
