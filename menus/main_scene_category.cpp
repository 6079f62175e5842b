// The category screen of the main menu: the scrolling background with its characters, the game
// buttons with their download badges, the touches on the characters and the launch of a game
// whose packs are stored.

#include <cmath>

#include "core/effect.h"
#include "core/load_bundles.h"
#include "core/my_alert.h"
#include "core/my_button.h"
#include "core/my_string.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/instantiate.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "menus/main_scene.h"

namespace {

// These two object names double as a character's state: TouchCategory ignores a character named
// kPlaying, and OnSpineComplete puts kIdle back once the touched animations are over.
constexpr const char* kPlaying = "animation";
constexpr const char* kIdle = "normal";
constexpr int kRepair = 2;

// Accepts null, so callers can pass the result of findChild or an empty reference without checking
// it first.
void show(engine::SceneObject* object, bool active) {
  if (object) object->setActive(active);
}

void setSortingOrder(engine::SceneObject* object, int order) {
  if (auto* skeleton = object ? object->getComponent<engine::SkeletonAnimation>() : nullptr)
    skeleton->sortingOrder = order;
}

}  // namespace

// Registered apart from CategoryInfo, whose subSpineInfoList is made of these records.
RUMO_RECORD(CategoryInfo::SpineInfo) {
  type.field("animation", &CategoryInfo::SpineInfo::animation)
      .field("audio", &CategoryInfo::SpineInfo::audio)
      .field("position", &CategoryInfo::SpineInfo::position);
}
RUMO_RECORD(CategoryInfo) {
  type.field("animationBgSprite", &CategoryInfo::animationBgSprite)
      .field("menuBgSprite", &CategoryInfo::menuBgSprite)
      .field("mainSpine", &CategoryInfo::mainSpine)
      .field("mainSpinePosition", &CategoryInfo::mainSpinePosition)
      .field("subSpineInfoList", &CategoryInfo::subSpineInfoList)
      .field("menuSpriteList", &CategoryInfo::menuSpriteList);
}

// Anchors the picture to its parent's lower left corner, so callers pass half the sprite's size to
// line it up with that corner. The sprite is set before setNativeSize, which takes the size from
// it, and raycastTarget is off so that the picture does not catch taps meant for buttons.
engine::SceneObject* MainScene::MakeImage(std::shared_ptr<engine::Sprite> sprite,
                                          engine::Vec2 position, const std::string& _name,
                                          engine::SceneObject* parent) {
  engine::SceneObject* object = world().createObject(_name, parent);
  object->setLocalScale(1.f);
  auto* rect = object->addComponent<engine::ui::RectTransform>();
  rect->setAnchors({0.f, 0.f}, {0.f, 0.f});
  auto* image = object->addComponent<engine::ui::Image>();
  image->sprite = std::move(sprite);
  image->raycastTarget = false;
  image->setNativeSize();
  rect->setAnchoredPosition(position);
  engine::Vec3 local = object->localPosition();
  object->setLocalPosition({local.x, local.y, 0.f});
  return object;
}

// Throws the old screen away and builds a new one from categoryInfoList[category]. The buttons,
// however, take their number and keys from util.gameSubject, so the caller must have set that to
// the same category first.
void MainScene::MakeCategoryUi(int category) {
  _spineList.clear();
  if (engine::SceneObject* previous = _categoryUiParent.get()) world().destroy(previous);
  engine::SceneObject* panel = canvasCategory ? canvasCategory->findChild("Panel") : nullptr;
  if (!panel) {
    engine::log("MainScene: the scene has no category panel");
    return;
  }
  engine::SceneObject* ui = world().createObject("Ui", panel);
  ui->setLocalPosition(engine::Vec3{0.f, 0.f, 0.f});
  ui->setLocalScale(1.f);
  _categoryUiParent = ui;

  // An index outside the list leaves an empty "Ui" object and still switches the auto button off,
  // as a full build does at its end.
  if (category < 0 || static_cast<size_t>(category) >= categoryInfoList.size()) {
    engine::log("MainScene: no screen content for category " + std::to_string(category));
    SetAutoBtn(false);
    return;
  }
  const CategoryInfo& info = categoryInfoList[static_cast<size_t>(category)];

  engine::SceneObject* scroll = world().createObject("Animation Bg", ui);
  scroll->setLocalPosition(engine::Vec3{0.f, 0.f, 0.f});
  scroll->setLocalScale(1.f);
  // Two copies of the picture lie side by side. For a sprite 1000 wide the centres are at 500 and
  // 1500, so the second begins where the first ends.
  if (info.animationBgSprite) {
    engine::Vec2 size = info.animationBgSprite->rect().size();
    MakeImage(info.animationBgSprite, {size.x / 2.f, size.y / 2.f}, "bg 1", scroll);
    MakeImage(info.animationBgSprite, {size.x + size.x / 2.f, size.y / 2.f}, "bg 2", scroll);
  }
  // The sequence belongs to the menu, not to the band, and can outlive it when another category is
  // built. The reference lets the callback notice that the band is gone.
  engine::Ref<engine::SceneObject> scrollRef = scroll;
  // The band slides left by kScrollWidth and then jumps back to 0, without end. The second set of
  // characters stands exactly kScrollWidth to the right of the first, so after the jump each
  // character is replaced by its copy in the same place.
  engine::sequence()
      .append(engine::moveXTo(scroll, -kScrollWidth, kScrollSeconds))
      .appendCallback([scrollRef] {
        if (engine::SceneObject* s = scrollRef.get()) {
          engine::Vec3 p = s->localPosition();
          s->setLocalPosition({0.f, p.y, p.z});
        }
      })
      .setLoops(-1)
      .setOwner(this);

  // The outer loop runs over the copies, so _spineList holds the whole first set and then the
  // whole second. TouchCategory finds a twin half a list away and depends on this order. An entry
  // without an animation is skipped in both sets, which keeps the halves equal.
  for (int copy = 0; copy < 2; ++copy) {
    for (const CategoryInfo::SpineInfo& entry : info.subSpineInfoList) {
      if (!entry.animation) continue;
      engine::SceneObject* spine = engine::instantiate(*entry.animation, scroll);
      spine->setLocalPosition(engine::Vec3{
          entry.position.x + kScrollWidth * static_cast<float>(copy), entry.position.y, 0.f});
      spine->setLocalScale(engine::Vec3{kSpineScale, kSpineScale, 0.f});
      setSortingOrder(spine, 1);
      _spineList.push_back(spine);
      if (auto* skeleton = spine->getComponent<engine::SkeletonAnimation>()) {
        // The callback holds a reference rather than the bare pointer, so a completion event for a
        // destroyed character does nothing.
        engine::Ref<engine::SceneObject> self = spine;
        skeleton->onComplete.add(this, [this, self](const engine::TrackEvent& e) {
          if (engine::SceneObject* s = self.get()) OnSpineComplete(s, e.track);
        });
      }
    }
  }

  engine::SceneObject* menuBg = world().createObject("Menu Bg", ui);
  menuBg->setLocalPosition(engine::Vec3{0.f, 0.f, 0.f});
  menuBg->setLocalScale(1.f);
  if (info.menuBgSprite) {
    engine::Vec2 size = info.menuBgSprite->rect().size();
    MakeImage(info.menuBgSprite, {size.x / 2.f, size.y / 2.f}, "Sub Bg", menuBg);
  }

  _gameMenuList.clear();
  Util& util = Util::getInstance();
  int count = util.getGameCnt(util.gameSubject);
  for (int i = 0; i < count && gamePrefab; ++i) {
    engine::SceneObject* button =
        engine::instantiate(*gamePrefab, menuBg, {.name = "Game " + std::to_string(i)});
    button->setLocalScale(1.f);
    // Five columns and two rows: i = 7 gives column 7 % 5 = 2 and row (7 / 5) % 2 = 1. The
    // remainders keep both indexes inside the tables whatever the number of games.
    if (auto* rect = button->getComponent<engine::ui::RectTransform>())
      rect->setAnchoredPosition({kButtonX[i % 5], kButtonY[(i / 5) % 2]});
    engine::Vec3 local = button->localPosition();
    button->setLocalPosition({local.x, local.y, 0.f});
    // A game beyond the end of menuSpriteList keeps the picture its template came with.
    if (auto* image = button->getComponent<engine::ui::Image>();
        image && static_cast<size_t>(i) < info.menuSpriteList.size())
      image->sprite = info.menuSpriteList[static_cast<size_t>(i)];
    _gameMenuList.push_back(button);
  }
  SetGameMenu();

  // The main character hangs from the screen, not from the band, so it does not scroll. Its
  // sorting order of 2 is above the 1 of the moving characters.
  if (info.mainSpine) {
    engine::SceneObject* main = engine::instantiate(*info.mainSpine, ui);
    main->setLocalPosition(engine::Vec3{info.mainSpinePosition.x, info.mainSpinePosition.y, 0.f});
    main->setLocalScale(engine::Vec3{kSpineScale, kSpineScale, 1.f});
    setSortingOrder(main, 2);
  }
  SetAutoBtn(false);
}

// Reads each game's download state, shows the badge to match and binds the click with that state
// captured in it. The state is not read again at the tap, so this must run after a download ends
// or the button would still ask for one.
void MainScene::SetGameMenu() {
  Util& util = Util::getInstance();
  for (size_t i = 0; i < _gameMenuList.size(); ++i) {
    engine::SceneObject* button = _gameMenuList[i].get();
    if (!button) continue;
    std::string key = util.getGameName(util.gameSubject, static_cast<int>(i));
    bool down = util.isDownEnabled(key, false);
    show(button->findChild("down"), down);
    EGameStatus status = down ? EGameStatus::Down : EGameStatus::Start;
    if (auto* click = button->getComponent<engine::ui::Button>()) {
      // The method runs repeatedly on the same buttons; without this, one tap would call GameClick
      // once for each earlier run, some with an outdated status.
      click->onClick.removeAll();
      int idx = static_cast<int>(i);
      click->onClick.add(this, [this, idx, key, status] { GameClick(idx, key, status); });
    }
  }
}

void MainScene::ChangeGameMenu() {
  Util& util = Util::getInstance();
  for (size_t i = 0; i < _gameMenuList.size(); ++i) {
    engine::SceneObject* button = _gameMenuList[i].get();
    if (!button) continue;
    if (auto* my = button->getComponent<MyButton>()) my->clickSound = MyButton::ClickSound::NONE;
    std::string key = util.getGameName(util.gameSubject, static_cast<int>(i));
    show(button->findChild("down"), util.isDownEnabled(key, false));
  }
  SetGameMenu();
}

// The blind covers the screen while the tap is handled. For a download it is lifted again at once;
// for a launch it stays until loading fails or the scene is replaced.
void MainScene::GameClick(int idx, const std::string& key, EGameStatus status) {
  show(_blind.get(), true);
  Util::getInstance().gameName = key;
  if (status == EGameStatus::Down) {
    // A game that already has a progress bar is not started a second time.
    if (!_progressObjList.count(key)) ResourceDownLoad(idx);
    show(_blind.get(), false);
    return;
  }
  if (idx >= 0 && static_cast<size_t>(idx) < _gameMenuList.size())
    _selectedMenu = _gameMenuList[static_cast<size_t>(idx)];
  LoadBundles(idx);
}

// Creates a temporary object whose loader component fetches the packs of util.gameName, which
// GameClick has set, and goes on to the launch or to an alert according to its result.
void MainScene::LoadBundles(int idx) {
  engine::SceneObject* top = canvasTop ? canvasTop->findChild("Panel") : nullptr;
  engine::SceneObject* holder = world().createObject("Load", top);
  holder->setLocalScale(1.f);
  holder->setLocalPosition(engine::Vec3{0.f, 0.f, 0.f});
  // The leading colons are needed: inside this class the plain name means the method, not the
  // component. The listener is added before loading starts, so even an immediate result reaches
  // it.
  auto* load = holder->addComponent<::LoadBundles>();
  load->loadBundlesEvent.add(this, [this, idx](bool loaded) {
    auto* selected = _selectedMenu ? _selectedMenu->getComponent<engine::ui::Button>() : nullptr;
    if (loaded) {
      // The first success claims the launch and later ones are dropped. ReplaceGameScene clears
      // the flag once it has asked for the new scene.
      if (isProcessing) return;
      isProcessing = true;
      if (selected) selected->setInteractable(false);
      GoGame2(true, idx);
      return;
    }
    engine::SceneObject* alert = MakeAlert(MyString::MSG_Load_Fail);
    // The badges and click bindings are refreshed when the alert is answered, so a game whose
    // packs now count as missing offers a download again. The blind below does not wait for that
    // answer.
    if (auto* box = alert ? alert->getComponent<MyAlert>() : nullptr)
      box->alertEvent.add(this, [this](int) { ChangeGameMenu(); });
    if (selected) selected->setInteractable(true);
    show(_blind.get(), false);
  });
  Util& util = Util::getInstance();
  load->loadBundles(util.gameName);
  if (util.isDirectPlay) util.makeGameObj();
}

// Serves two steps: with isCheck false it starts a download, asking first when there is no Wi-Fi,
// and with true it fades out and launches the game. The launch path does not use idx.
void MainScene::GoGame2(bool isCheck, int idx) {
  if (!isCheck) {
    Util& util = Util::getInstance();
    if (util.isWifiConnected() || util.isWifiCheck) {
      engine::startTask(this, DownResources(idx), "DownResources");
      return;
    }
    // The key is worked out now and captured, so the answer removes the right bar even if the
    // subject has changed by then.
    std::string key = util.getGameName(util.gameSubject, idx);
    engine::SceneObject* alert = MakeAlert(MyString::MSG_Down_Wifi);
    auto* box = alert ? alert->getComponent<MyAlert>() : nullptr;
    if (!box) return;
    box->alertEvent.add(this, [this, idx, key](int answer) {
      // Answer 0 means go on, and isWifiCheck remembers it so that later downloads skip the
      // question. Any other answer takes away this game's bar, if it is still listed.
      if (answer == 0) {
        Util::getInstance().isWifiCheck = true;
        engine::startTask(this, DownResources(idx), "DownResources");
        return;
      }
      if (auto it = _progressObjList.find(key); it != _progressObjList.end()) {
        if (engine::SceneObject* bar = it->second.get()) world().destroy(bar);
        _progressObjList.erase(it);
      }
    });
    return;
  }

  EnableTopBar(false);
  engine::SceneObject* top = canvasTop ? canvasTop->findChild("Panel") : nullptr;
  // The blind starts fully transparent and fades to solid black, and the scene is replaced after
  // that, so the change is hidden. The image needs no null check because MakeLayerBlind has just
  // added it.
  auto* image = MakeLayerBlind(top, 0.f)->getComponent<engine::ui::Image>();
  engine::sequence()
      .append(engine::fadeTo(image, 1.f, kLaunchFadeSeconds))
      .appendCallback([this] { engine::startTask(this, ReplaceGameScene(), "ReplaceGameScene"); })
      .setOwner(this);
}

engine::Task MainScene::ReplaceGameScene() {
  co_await engine::nextFrame();
  engine::log("____ Call GameScene !");
  world().loadScene("GameScene");
  isProcessing = false;
}

// A press that a button has taken must not count as a touch on a character behind it as well.
void MainScene::onUpdate() {
  if (Util::getInstance().isButtonPressed) return;
  if (_isSpineTouchEnabled && world().service<engine::Input>().pressedThisFrame()) TouchCategory();
}

// Plays the spark wherever the panel is touched, then looks for a character within reach and
// starts it together with its twin in the other copy of the band.
void MainScene::TouchCategory() {
  engine::SceneObject* panel = canvasCategory ? canvasCategory->findChild("Panel") : nullptr;
  if (!panel) return;
  Util& util = Util::getInstance();
  engine::Vec2 p = util.getTouchPos(panel);
  PlaySpark(effectPrefab, panel, p);

  size_t found = _spineList.size();
  for (size_t k = 0; k < _spineList.size(); ++k) {
    engine::SceneObject* spine = _spineList[k].get();
    if (!spine) continue;
    engine::Vec2 at = spine->localPosition().xy();
    // A character's position is relative to the moving band, so the band's offset is added to
    // compare it with the touch. A character at x 900 on a band at -300 stands at 600 in the
    // panel.
    if (engine::SceneObject* parent = spine->parent()) at = at + parent->localPosition().xy();
    engine::Vec2 d = at - p;
    // The first character in list order within the radius is taken, not the nearest one.
    if (std::sqrt(d.x * d.x + d.y * d.y) <= kTouchRadius) {
      found = k;
      break;
    }
  }
  if (found == _spineList.size()) return;
  if (_spineList[found]->name() == kPlaying) return;

  size_t half = _spineList.size() / 2;
  // With 8 characters half is 4, so 1 pairs with 5 and 5 with 1. Both must play, or the animation
  // would break off when the band jumps back and the other copy takes the place on screen.
  size_t twin = found < half ? found + half : found - half;
  for (size_t k : {found, twin}) {
    engine::SceneObject* spine = k < _spineList.size() ? _spineList[k].get() : nullptr;
    if (!spine) continue;
    PlayTouched(spine);
    // The sound belongs to the touched character alone, so a pair is heard once. The test for half
    // also guards the remainder below, which turns a list index into an entry: 5 % 4 = 1.
    if (k != found || half == 0) continue;
    int subject = util.gameSubject;
    if (subject < 0 || static_cast<size_t>(subject) >= categoryInfoList.size()) continue;
    const auto& entries = categoryInfoList[static_cast<size_t>(subject)].subSpineInfoList;
    if (found % half < entries.size() && entries[found % half].audio)
      SoundManager::getInstance().playEffect(entries[found % half].audio, 0.f, false, kTouchVolume);
  }
}

// Moves a touched character on: track 2 leads to track 3 in the repair category and otherwise
// straight to the idle loop on track 1. Completions of track 1 are ignored, since the loop would
// otherwise restart itself.
void MainScene::OnSpineComplete(engine::SceneObject* spine, int track) {
  auto* skeleton = spine->getComponent<engine::SkeletonAnimation>();
  if (!skeleton || (track != 2 && track != 3)) return;
  // The next animation goes on a different track number, so setting it would not replace the
  // finished one.
  skeleton->clearTracks();
  if (track == 2 && Util::getInstance().gameSubject == kRepair) {
    skeleton->setAnimation(3, "3", false);
    // Leaves before the name is reset, so the character still counts as playing during its second
    // animation.
    return;
  }
  skeleton->setAnimation(1, "1", true);
  spine->setName(kIdle);
}

// Makes a black cover of the given opacity. The button has no action of its own; with the image as
// its target it catches taps that would reach what lies beneath. Without a parent the cover goes
// into the current world.
engine::SceneObject* MainScene::MakeLayerBlind(engine::SceneObject* parent, float alpha) {
  engine::World& world = parent ? parent->world() : engine::World::current();
  engine::SceneObject* blind = world.createObject("blind", parent);
  blind->setLocalScale(1.f);
  auto* rect = blind->addComponent<engine::ui::RectTransform>();
  rect->setAnchors({0.f, 0.f}, {0.f, 0.f});
  auto* image = blind->addComponent<engine::ui::Image>();
  image->sprite = Util::getInstance().layerSprite;
  image->setNativeSize();
  image->color = {0.f, 0.f, 0.f, alpha};
  blind->setLocalPosition(engine::Vec3{0.f, 0.f, 0.f});
  auto* button = blind->addComponent<engine::ui::Button>();
  button->targetGraphic = image;
  return blind;
}

void MainScene::PlaySpark(const engine::TemplateRef& effect, engine::SceneObject* panel,
                          engine::Vec2 at) {
  if (!effect || !panel) return;
  engine::SceneObject* spark = engine::instantiate(*effect, panel);
  if (auto* play = spark->getComponent<Effect>()) {
    // The position is set first so that the effect starts at the touched point.
    play->setPosition(at);
    play->playEffect();
  }
}

void MainScene::PlayTouched(engine::SceneObject* spine) {
  spine->setName(kPlaying);
  if (auto* skeleton = spine->getComponent<engine::SkeletonAnimation>()) {
    skeleton->setToSetupPose();
    skeleton->clearTracks();
    // Played once, not looped, so that its completion reaches OnSpineComplete, which brings the
    // idle state back.
    skeleton->setAnimation(2, "2", false);
  }
}

// Used to lock the bar's two buttons during the launch fade, so that leaving the screen cannot
// compete with the scene change. A missing bar or button is passed over.
void MainScene::EnableTopBar(bool enabled) {
  if (!_topCategoryParent) return;
  for (const char* name : {"back", "continue"}) {
    engine::SceneObject* object = _topCategoryParent->findChild(name);
    if (auto* button = object ? object->getComponent<MyButton>() : nullptr)
      button->setInteractable(enabled);
  }
}

// Gives null when there is no template or top panel, and may also give an object without a
// MyAlert. Callers therefore check both before they add a listener for the answer.
engine::SceneObject* MainScene::MakeAlert(const std::string& message) {
  Util& util = Util::getInstance();
  engine::SceneObject* top = canvasTop ? canvasTop->findChild("Panel") : nullptr;
  if (!util.alertPrefab || !top) {
    engine::log("MainScene: no alert template for \"" + message + "\"");
    return nullptr;
  }
  engine::SceneObject* alert = engine::instantiate(*util.alertPrefab, top);
  if (auto* box = alert->getComponent<MyAlert>()) box->setAlert(message, MyString::Confirm, "");
  return alert;
}
