/*
 * Runs the scene around a play as tween sequences whose callbacks move it from one state to the
 * next. onCreate fits out the template's objects and onStart plays the opening; its button then
 * darkens the screen, raises startEvent behind the blind and allows pausing once the blind has
 * cleared. _backKeyType says what the back key does at the moment and has to change together with
 * the pause button and the pause blind. Callbacks that run later hold scene objects through Refs
 * and test them, since the object may be gone by then. The static helpers at the end use no host
 * state.
 */
#include "menus/game_scene.h"

#include "core/effect.h"
#include "core/my_skeleton.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/audio/audio_source.h"
#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"
#include "menus/blind.h"

RUMO_COMPONENT(GameScene) {
  // Templates and buttons reach the members by these strings, so a member renamed in C++ has to
  // keep its string. Run-time state such as panel and _narrSndId is not listed.
  type.field("opNarrSound", &GameScene::opNarrSound)
      .field("edNarrSound", &GameScene::edNarrSound)
      .field("cardSlotPrefab", &GameScene::cardSlotPrefab)
      .field("optionBtn", &GameScene::optionBtn)
      .field("cardObj", &GameScene::cardObj)
      .field("stopBlind", &GameScene::stopBlind)
      .field("effectPrefab", &GameScene::effectPrefab)
      .field("cardLightPrefab", &GameScene::cardLightPrefab)
      .field("openingBtn", &GameScene::openingBtn)
      .field("endingBtn", &GameScene::endingBtn)
      .field("cardScaleIdx", &GameScene::cardScaleIdx)
      .field("cardSlotCnt", &GameScene::cardSlotCnt)
      .field("cardSprList", &GameScene::cardSprList)
      .field("cardAudioList", &GameScene::cardAudioList)
      .method("openingBtnClick", &GameScene::openingBtnClick)
      .method("optionBtnClick", &GameScene::optionBtnClick)
      .method("cancelBtnClick", &GameScene::cancelBtnClick)
      .method("homeBtnClick", &GameScene::homeBtnClick)
      .method("soundBtnClick", &GameScene::soundBtnClick)
      .method("endingBtnClick", &GameScene::endingBtnClick)
      .method("startGame", &GameScene::startGame);
}

namespace {

// Gives null for a lost parent as well as for a path that leads nowhere, so callers need a single
// test for an optional part of the template.
engine::SceneObject* childOf(const engine::Ref<engine::SceneObject>& parent, const char* path) {
  engine::SceneObject* p = parent.get();
  return p ? p->find(path) : nullptr;
}

void setActive(engine::SceneObject* o, bool active) {
  if (o) o->setActive(active);
}

}  // namespace

// --- creation --------------------------------------------------------------------------------

void GameScene::onCreate() {
  Util& util = Util::getInstance();
  util.sendAnalytics("Game", util.gameName, "Play");
  _designSize = util.getDesignSize();

  if (engine::SceneObject* canvasObj = object().findChild("Canvas"))
    if (auto* canvas = canvasObj->getComponent<engine::ui::Canvas>())
      canvas->sortingOrder = kCanvasOrder;
  panel = object().find("Canvas/Panel");
  // A missing panel is logged and creation goes on; showEffect and the pause sound test the ref
  // before they use it.
  if (!panel) engine::log("GameScene: the host template lacks Canvas/Panel");

  if (MyButton* option = optionBtn.get()) {
    if (auto* image = option->object().getComponent<engine::ui::Image>()) {
      image->sprite = world().service<engine::Content>().load<engine::Sprite>(kOptionSprite);
      if (image->sprite) {
        // The native size is set first, then the button is moved in from the far corner by half of
        // it. With a 1024 x 614 design and a 60 x 60 sprite the position is (994, 584).
        image->setNativeSize();
        image->rectTransform().setAnchoredPosition(_designSize -
                                                   image->sprite->rect().size() * 0.5f);
      }
    }
    // optionBtnClick plays the click itself, because the back key gets there without the button; a
    // button sound would come on top of it.
    option->clickSound = MyButton::ClickSound::NONE;
  }
  // Off until the first play starts, so nothing can pause the opening.
  setPauseButton(false);
  if (engine::SceneObject* text = childOf(panel, "opening_btn/Text"))
    if (auto* outline = text->getComponent<engine::ui::Outline>()) outline->effectDistance = {1, 2};

  // With NONE the back key does nothing until openingBtnClick's sequence has ended.
  _backKeyType = BackKeyType::NONE;
  isPause = false;

  setButtonSprite(childOf(stopBlind, "stop_bg/home_btn"), kHomeSprite);
  if (!util.isSoundEnabled)
    setButtonSprite(childOf(stopBlind, "stop_bg/sound_btn"), kSoundOffSprite);
  // Silent for the same reason as the pause button: cancelBtnClick plays the closing sound,
  // whether the button or the back key called it.
  if (engine::SceneObject* cancel = childOf(stopBlind, "stop_bg/cancel_btn"))
    if (auto* button = cancel->getComponent<MyButton>())
      button->clickSound = MyButton::ClickSound::NONE;

  buildCardSlots();
}

void GameScene::onStart() {
  openingPlay();
  // The touch pump ignores touches while this flag is set. Util outlives the scene, so a flag left
  // by the button that led here would block the new play.
  Util::getInstance().isButtonPressed = false;
}

void GameScene::setButtonSprite(engine::SceneObject* button, const char* path) {
  // A template without this button is accepted. The image also keeps its size; only the pause
  // button is resized to its sprite.
  if (!button) return;
  if (auto* image = button->getComponent<engine::ui::Image>())
    image->sprite = world().service<engine::Content>().load<engine::Sprite>(path);
}

void GameScene::setPauseButton(bool on) {
  if (MyButton* option = optionBtn.get()) option->setEnabled(on);
}

engine::SceneObject* GameScene::makeBlind(float alpha) {
  return Blind::make(panel.get(), alpha);
}

// --- the opening and the start ---------------------------------------------------------------

void GameScene::openingPlay() {
  SoundManager::getInstance().playBackground(Util::getInstance().getNameBGM(true));
  resetCards();
  // Locked until the blind is gone, 0.5 s of fade plus 2 s of waiting, so 2.5 s after the opening
  // begins.
  if (auto* button = openingBtn.get()) button->setInteractable(false);

  engine::SceneObject* blind = makeBlind(1.f);
  engine::Ref<engine::SceneObject> blindRef = blind;
  engine::Sequence& seq = engine::sequence();
  Blind::appendFade(seq, blind, 0.f, kOpeningFadeSeconds)
      .appendCallback([this] {
        // The id is kept so that openingBtnClick can cut the narration short.
        _narrSndId =
            SoundManager::getInstance().playEffect(opNarrSound, 0.f, false, kNarrationVolume);
      })
      .appendInterval(kOpeningWaitSeconds)
      .appendCallback([this, blindRef] {
        if (auto* button = openingBtn.get()) button->setInteractable(true);
        // The blind has been fully transparent since the fade ended but stays in the panel through
        // the wait, and is removed as the button opens.
        if (engine::SceneObject* b = blindRef.get()) world().destroy(b);
      })
      .setTarget(&object());
}

void GameScene::openingBtnClick() {
  SoundManager& sound = SoundManager::getInstance();
  sound.reduceBackGround();
  sound.stopEffect(_narrSndId);
  _narrSndId = -1;
  // A second press during the fade would build another blind and raise startEvent twice.
  if (auto* button = openingBtn.get()) button->setInteractable(false);

  engine::SceneObject* blind = makeBlind(0.f);
  engine::Ref<engine::SceneObject> blindRef = blind;
  engine::Sequence& seq = engine::sequence();
  Blind::appendFade(seq, blind, 1.f, kBlindInSeconds).appendCallback([this] {
    if (auto* button = openingBtn.get()) {
      button->object().setActive(false);
      setActive(button->object().findChild("Text"), false);
    }
    // Raised while the blind is opaque, so whatever the games build in answer is not seen until
    // the fade out.
    startEvent.raise();
  });
  Blind::appendFade(seq, blind, 0.f, kStartFadeOutSeconds)
      .appendCallback([this, blindRef] {
        if (engine::SceneObject* b = blindRef.get()) world().destroy(b);
        // The back key and the pause button open together, 1.5 s after the press (1 s in, 0.5 s
        // out), so no pause can fall into the change of screens.
        _backKeyType = BackKeyType::GAME;
        setPauseButton(true);
      })
      .setTarget(&object());
}

// --- pause, resume, sound, home --------------------------------------------------------------

void GameScene::optionBtnClick() {
  // From here the next back key release goes to cancelBtnClick.
  _backKeyType = BackKeyType::PAUSE;
  isPause = true;
  setActive(stopBlind.get(), true);
  // Comes before the click sounds, which start afterwards and so are not among the sounds being
  // paused.
  Util::getInstance().pauseAll();

  // The click sounds twice: once as an effect, once on a source of its own that plays even
  // with sound switched off.
  SoundManager::getInstance().playEffect(kClickSound, 0.f, false, 1.f);
  if (engine::SceneObject* p = panel.get()) {
    engine::SceneObject* soundObj = p->addChild("SOUND");
    auto* source = soundObj->addComponent<engine::AudioSource>();
    source->playOneShot(world().service<engine::Content>().load<engine::AudioClip>(kClickSound));
    // The object can go before the sequence ends, for instance with the scene on the way home,
    // hence the Ref.
    engine::Ref<engine::SceneObject> soundRef = soundObj;
    // Game time: the object goes once the game resumes.
    engine::sequence()
        .appendInterval(kPauseSoundSeconds)
        .appendCallback([soundRef] {
          if (engine::SceneObject* o = soundRef.get()) engine::World::current().destroy(o);
        })
        .setTarget(soundObj);
  }
}

void GameScene::cancelBtnClick() {
  Util& util = Util::getInstance();
  isPause = false;
  _backKeyType = BackKeyType::GAME;
  // Left set, this flag would keep the touch pump from passing touches to the resumed game.
  util.isButtonPressed = false;
  setActive(stopBlind.get(), false);
  // homeBtnClick passes true to keep the pause flag up while it leaves; here the play goes on, so
  // nothing is held back.
  util.resumeAll(false);
  SoundManager::getInstance().playEffect(kCloseSound, 0.f, false, 1.f);
}

void GameScene::homeBtnClick() {
  // The screen takes a second to darken, and a press on any of these in that time would resume the
  // game or start the way home again.
  for (const char* name : {"stop_bg/home_btn", "stop_bg/sound_btn", "stop_bg/cancel_btn"})
    if (engine::SceneObject* o = childOf(stopBlind, name))
      if (auto* button = o->getComponent<MyButton>()) button->setEnabled(false);
  setPauseButton(false);

  // Otherwise the back key would still call cancelBtnClick during the fade.
  _backKeyType = BackKeyType::NONE;
  // Has to come before the blind's sequence below, which it would kill as well. It also ends the
  // game's own running sequences, so none of their callbacks fire on the way out.
  engine::killAllTweens();
  Util& util = Util::getInstance();
  // The pause flag and the paused sounds stay until the menu is on its way.
  util.resumeAll(true);
  SoundManager::getInstance().stopAllEffect();

  engine::SceneObject* blind = makeBlind(0.f);
  // Sequences run on game time, so this one depends on the resumeAll above: with time still
  // stopped the fade would not advance and the menu would not load.
  engine::Sequence& seq = engine::sequence();
  Blind::appendFade(seq, blind, 1.f, kBlindInSeconds)
      .appendCallback([] {
        engine::World::current().loadScene(kMenuScene);
        // Up to this point the flag kept touches from the game behind the blind. It lives in Util,
        // not in the scene, so it must be cleared or the next game would start with its touches
        // blocked.
        Util::getInstance().isPause = false;
      })
      .setTarget(&object());
}

void GameScene::soundBtnClick() {
  Util& util = Util::getInstance();
  util.setSoundEnabled(!util.isSoundEnabled);
  // The sprite is chosen after the switch, so it shows the new setting.
  setButtonSprite(childOf(stopBlind, "stop_bg/sound_btn"),
                  util.isSoundEnabled ? kSoundOnSprite : kSoundOffSprite);
}

void GameScene::onLateUpdate() {
  // Runs at time scale 0 too: the back key resumes a paused game.
  if (!world().service<engine::Input>().backReleasedThisFrame()) return;
  // The key takes the same path as the buttons, so state, blind and sound stay in step. The state
  // is read once per release: the change to PAUSE made by optionBtnClick cannot undo the pause in
  // the same frame.
  switch (_backKeyType) {
    case BackKeyType::GAME:
      optionBtnClick();
      break;
    case BackKeyType::PAUSE:
      cancelBtnClick();
      break;
    default:
      break;
  }
}

void GameScene::showEffect(engine::Vec2 position) {
  if (!effectPrefab || !panel) return;
  engine::SceneObject* o = engine::instantiate(*effectPrefab, panel.get());
  if (auto* effect = o->getComponent<Effect>()) {
    // Placed before it plays, so the effect does not start at the prefab's own position.
    effect->setPosition(position);
    effect->playEffect();
  }
}

// --- helpers for every game ------------------------------------------------------------------

namespace {

constexpr float kShortestSpriteFade = 0.001f;  // seconds, for fades asked of 0.01 s or less

// The sprite is looked for first, so an object with both a sprite and a skeleton has only its
// sprite faded.
void fadeOne(engine::SceneObject* o, float opacity, float duration) {
  if (auto* renderer = o->getComponent<engine::SpriteRenderer>()) {
    const auto& material = renderer->sharedMaterial();
    // Matched by part of the name, which also covers variants such as "stencil_mask2". The return
    // skips this object alone; fadeAll still goes down to its children.
    if (material && material->name().find("stencil_mask") != std::string::npos) return;
    // 0.01 s becomes 0.001 s, while 0.02 s is used as given.
    engine::fadeTo(renderer, opacity, duration <= 0.01f ? kShortestSpriteFade : duration);
  } else if (o->getComponent<engine::SkeletonAnimation>()) {
    auto* skeleton = o->getComponent<MySkeleton>();
    // The fader is added on the first fade and found again on later ones, so a skeleton does not
    // collect several.
    if (!skeleton) skeleton = o->addComponent<MySkeleton>();
    skeleton->fadeTo(opacity, duration);
  }
}

}  // namespace

void GameScene::fadeAll(engine::SceneObject* obj, float opacity, float duration, bool isParent) {
  if (!obj) return;
  if (isParent) fadeOne(obj, opacity, duration);
  // The walk uses its own list of Refs, so a child destroyed on the way reads as null and is
  // skipped.
  std::vector<engine::Ref<engine::SceneObject>> children;
  for (const auto& child : obj->children()) children.emplace_back(child.get());
  for (const auto& ref : children) {
    if (engine::SceneObject* child = ref.get()) {
      fadeOne(child, opacity, duration);
      // The child was faded on the line before; passing true here would start a second fade on it.
      fadeAll(child, opacity, duration, false);
    }
  }
}

void GameScene::destroyAllChild(engine::SceneObject* obj) {
  if (!obj) return;
  // Destroying a child takes it out of obj's list, so looping over that list directly would change
  // it under the loop.
  std::vector<engine::SceneObject*> children;
  for (const auto& child : obj->children()) children.push_back(child.get());
  for (engine::SceneObject* child : children) engine::World::current().destroy(child);
}

bool GameScene::intersectsRect(const engine::Rect& rect1, const engine::Rect& rect2) {
  // Strictly less, so equal edges pass: a right edge at 10 against a left edge at 10 gives 10 <
  // 10, which is false, and the rectangles still count as overlapping.
  if (rect1.max().x < rect2.min().x || rect2.max().x < rect1.min().x) return false;
  if (rect1.max().y < rect2.min().y || rect2.max().y < rect1.min().y) return false;
  return true;
}

bool GameScene::containsPoint(const engine::SpriteRenderer* renderer, engine::Vec2 position) {
  if (!renderer || !renderer->sprite) return false;
  const engine::Sprite& sprite = *renderer->sprite;
  // The position is local, so the point must be given in the space of the renderer's parent; scale
  // and rotation are not applied. The pivot is in pixels: an 8 x 8 sprite at (0, 0) with pivot (4,
  // 4) covers -4 up to, but not including, 4 on both axes.
  engine::Vec2 lower = renderer->object().localPosition().xy() - sprite.pivot();
  engine::Vec2 upper = lower + sprite.rect().size();
  return position.x >= lower.x && position.x < upper.x && position.y >= lower.y &&
         position.y < upper.y;
}
