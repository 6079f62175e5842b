// GameScene's reward cards and ending: a card pops up at the centre of the screen over a
// turning light and flies into the next free slot of the top row; the ending copies the row
// below its button, where a tap pops a card up again, and leads to the replay, the next game of
// the category or home.

#include "core/load_bundles.h"
#include "core/my_alert.h"
#include "core/my_string.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/log/log.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "menus/blind.h"
#include "menus/game_scene.h"

namespace {

// A subject below zero or past the end of autoPlayList counts as auto play off, so the ending
// button then replays. The sign is tested first because a negative subject cast to size_t would be
// a huge number.
bool autoPlayOn() {
  Util& util = Util::getInstance();
  size_t subject = static_cast<size_t>(util.gameSubject);
  return util.gameSubject >= 0 && subject < util.autoPlayList.size() && util.autoPlayList[subject];
}

// Answers null for a null card as well as for a card without an Image, so callers can pass the
// result of findChild straight in, as cardTap does.
std::shared_ptr<engine::Sprite> spriteOf(engine::SceneObject* card) {
  if (!card) return nullptr;
  auto* image = card->getComponent<engine::ui::Image>();
  return image ? image->sprite : nullptr;
}

}  // namespace

// Column 0 is the scale a card pops up to at the centre, column 1 the scale it keeps in a slot. A
// row index outside the table is logged and falls back to row 0; the column is not checked, so
// callers must pass one the table has.
float GameScene::cardScaleOf(int column) const {
  int row = cardScaleIdx;
  if (row < 0 || row >= static_cast<int>(cardScale.size())) {
    engine::log("GameScene: cardScaleIdx " + std::to_string(cardScaleIdx) + " has no row");
    row = 0;
  }
  return cardScale[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// --- the rows --------------------------------------------------------------------------------

void GameScene::buildCardSlots() {
  _openingCardslotList.clear();
  _endingCardslotList.clear();
  _cardSndIdxList.clear();
  engine::SceneObject* endingRow = endingBtn ? endingBtn->object().findChild("cardObj") : nullptr;
  // The loop below tests the same three parts, so when one is absent the lists stay empty and this
  // log is the trace of it; showGetItemPopup then reports that it finds no free slot. A game with
  // no slots is not an error.
  if (cardSlotCnt > 0 && (!cardSlotPrefab || !cardObj || !endingRow))
    engine::log("GameScene: the host template lacks the card slot, cardObj or the ending row");
  const float n = static_cast<float>(cardSlotCnt);
  for (int i = 0; i < cardSlotCnt && cardSlotPrefab && cardObj && endingRow; ++i) {
    const float x = static_cast<float>(i);
    std::string name = "card_slot_" + std::to_string(i + 1);
    // Top slots run to the right from kTopSlotX in steps of kTopSlotStep, and their height is
    // measured down from the upper edge of the design area.
    _openingCardslotList.emplace_back(engine::instantiate(
        *cardSlotPrefab, cardObj.get(),
        {.name = name,
         .localPosition =
             engine::Vec3{kTopSlotStep * x + kTopSlotX, _designSize.y - kTopSlotFromTop},
         .localScale = engine::Vec3{1.f, 1.f, 1.f}}));
    // The row starts half its total width to the left of kEndSlotCentre. With four slots, slot 0
    // lies two steps left of the centre, slot 2 on it and slot 3 one step right of it.
    _endingCardslotList.emplace_back(engine::instantiate(
        *cardSlotPrefab, endingRow,
        {.name = name,
         .localPosition =
             engine::Vec3{kEndSlotCentre - 0.5f * kEndSlotStep * n + kEndSlotStep * x, kEndSlotY},
         .localScale = engine::Vec3{kEndSlotScale, kEndSlotScale, kEndSlotScale}}));
  }

  engine::TemplateRef home = world().service<engine::Content>().loadTemplate(kHomeBtnPath);
  // Leaves with the slots built but no home button. The other methods ask _homeObj for its object
  // and skip the step when there is none.
  if (!home || !endingBtn) return;
  // Built inactive: endingPlay switches it on once the blind covers the screen.
  engine::SceneObject* homeObj = engine::instantiate(
      *home, &endingBtn->object(), {.active = false, .localScale = engine::Vec3{1.f, 1.f, 1.f}});
  _homeObj = homeObj;
  if (auto* rect = homeObj->getComponent<engine::ui::RectTransform>()) {
    // Both anchors are the same point of the parent, so the button is not stretched with it and
    // the anchored position is an offset from that point.
    rect->setAnchors({0.f, 1.f}, {0.f, 1.f});
    rect->setAnchoredPosition(kHomeBtnPosition);
  }
  if (auto* button = homeObj->getComponent<engine::ui::Button>()) {
    button->onClick.add(this, [this] {
      SoundManager::getInstance().playEffect(kCloseSound, 0.f, false, 1.f);
      homeBtnClick();
    });
  }
}

// The count, the recorded indices and the slots' children must be emptied together:
// showGetItemPopup takes _successCnt as the next slot, so a count set back alone would put a new
// card on top of an old one. The ending row keeps its copies until the next endingPlay replaces
// them.
void GameScene::resetCards() {
  _cardSndIdxList.clear();
  _successCnt = 0;
  // A light whose popup the last ending cut short goes with its card.
  for (const auto& slot : _openingCardslotList) destroyAllChild(slot.get());
}

// The child's name is what ties the methods together: endingPlay and cardTap look a slot's card up
// as "card", so renaming it here would leave the ending row empty.
engine::SceneObject* GameScene::makeCard(engine::SceneObject* parent,
                                         const std::shared_ptr<engine::Sprite>& sprite) {
  engine::SceneObject* card = parent->addChild("card");
  auto* image = card->addComponent<engine::ui::Image>();
  image->sprite = sprite;
  // Must follow the sprite, whose size it takes.
  image->setNativeSize();
  return card;
}

// Gives null without a light template, and the card is then shown without one. The light does not
// remove itself: showGetItemPopup destroys it when the card has popped up, and in cardTap it goes
// with the "effect" object that holds it.
engine::SceneObject* GameScene::makeLight(engine::SceneObject* parent) {
  if (!cardLightPrefab) return nullptr;
  // Made as a root, so the template's placement is its world placement, then kept there.
  engine::SceneObject* light = engine::instantiate(*cardLightPrefab, nullptr);
  light->setParent(parent, true);
  engine::rotateTo(light, 360.f, kLightTurnSeconds);
  return light;
}

// --- a card ----------------------------------------------------------------------------------

void GameScene::showGetItemPopup(int cardIdx, int /*sndIdx: passed by the games, never read*/) {
  SoundManager& sound = SoundManager::getInstance();
  // The number of cards shown so far is also the index of the next free slot.
  const int k = _successCnt;
  // The range is tested before the element is read; an entry in range but without a sprite counts
  // as no picture too.
  const bool hasPicture = cardIdx >= 0 && cardIdx < static_cast<int>(cardSprList.size()) &&
                          cardSprList[static_cast<size_t>(cardIdx)];
  engine::SceneObject* slot = k < static_cast<int>(_openingCardslotList.size())
                                  ? _openingCardslotList[static_cast<size_t>(k)].get()
                                  : nullptr;

  // Played before the card is checked, so a card that cannot be shown is still heard. An empty
  // list is a game without card sounds and is not logged.
  if (!cardAudioList.empty()) {
    if (cardIdx >= 0 && cardIdx < static_cast<int>(cardAudioList.size()))
      sound.playEffect(cardAudioList[static_cast<size_t>(cardIdx)], 0.f, false, 1.f);
    else
      engine::log("GameScene: no card sound " + std::to_string(cardIdx));
  }
  // With four slots the fifth card has k = 4, which is past the list, so slot is null and the card
  // is refused even though its picture exists.
  if (!hasPicture || !slot) {
    // Shown nowhere and recorded nowhere, so the ending row stays true to the top row.
    engine::log("GameScene: card " + std::to_string(cardIdx) +
                (hasPicture ? " finds no free slot" : " has no picture"));
    sound.playEffect(kCardSound, 0.f, false, 1.f);
    return;
  }

  // Entry k of this list belongs to slot k; cardTap relies on that to get from a tapped slot back
  // to its card.
  _cardSndIdxList.push_back(cardIdx);
  sound.playEffect(kCardSound, 0.f, false, 1.f);
  engine::Ref<engine::SceneObject> lightRef = makeLight(slot);
  engine::SceneObject* card = makeCard(slot, cardSprList[static_cast<size_t>(cardIdx)]);
  // The card starts at scale zero at the world origin although its parent is the slot. Being the
  // slot's child from the start, it needs no new parent after the flight, just local position
  // zero.
  card->setLocalScale(0.f);
  card->setPosition(engine::Vec2{0.f, 0.f});
  world().trace().add("card", {{"index", cardIdx}, {"slot", k}});

  // The callbacks run later, when removeAllCard or resetCards may have destroyed these objects, so
  // they hold Refs and test them instead of keeping raw pointers.
  engine::Ref<engine::SceneObject> cardRef = card, slotRef = slot;
  // Read now so that the callbacks need nothing from the GameScene itself.
  const float slotScale = cardScaleOf(1);
  engine::sequence()
      .append(engine::scaleTo(card, cardScaleOf(0), kCardPopSeconds))
      .setEase(engine::Ease::OutElastic)
      .setTarget(slot)
      .onComplete([lightRef, cardRef, slotRef, slotScale] {
        // Done before the check on card and slot, so the light goes even if one of those is gone.
        if (engine::SceneObject* light = lightRef.get()) engine::World::current().destroy(light);
        engine::SceneObject* c = cardRef.get();
        engine::SceneObject* s = slotRef.get();
        if (!c || !s) return;
        engine::sequence()
            .append(engine::scaleTo(c, slotScale, kCardFlySeconds))
            .join(engine::moveWorldTo(c, s->position().xy(), kCardFlySeconds))
            .setEase(engine::Ease::InExpo)
            .setTarget(s)
            .onComplete([cardRef] {
              // Puts the card exactly on the slot's origin, whatever rounding the world move has
              // left.
              if (engine::SceneObject* c = cardRef.get()) c->setLocalPosition(engine::Vec2{0, 0});
            });
      });
  // Counted as soon as the card is shown, not when it arrives, so a second card given half a
  // second later takes the next slot while the first is still moving.
  ++_successCnt;
}

// May run while a card is popping up or flying: the pending callbacks then find their Refs empty
// and do nothing more. The next card goes to slot 0 again.
void GameScene::removeAllCard() {
  for (const auto& slot : _openingCardslotList) destroyAllChild(slot.get());
  _successCnt = 0;
  _cardSndIdxList.clear();
}

// --- the ending ------------------------------------------------------------------------------

void GameScene::endingPlay() {
  Util& util = Util::getInstance();
  _backKeyType = BackKeyType::NONE;
  world().trace().add("ending", {{"game", util.gameName}});
  SoundManager::getInstance().playBackground(util.getNameBGM(false));
  // Every tween of the system: the game's pending callbacks never run; a card in flight stays
  // where it is.
  engine::killAllTweens();
  // Stays locked until the wait after the narration is over, so the button can be visible for a
  // while without reacting.
  if (auto* button = endingBtn.get()) button->setInteractable(false);
  // Nothing may pause the ending.
  setPauseButton(false);

  for (size_t i = 0; i < _endingCardslotList.size(); ++i) {
    engine::SceneObject* slot = _endingCardslotList[i].get();
    if (!slot) continue;
    // After a replay the slot still holds the copy from the last ending. It goes before the top
    // slot is looked at, so a slot that gets no card this time is emptied as well.
    if (engine::SceneObject* old = slot->findChild("card")) world().destroy(old);
    engine::SceneObject* top =
        i < _openingCardslotList.size() ? _openingCardslotList[i].get() : nullptr;
    engine::SceneObject* topCard = top ? top->findChild("card") : nullptr;
    if (!topCard) continue;
    // The picture is taken from the top card itself, so a card stopped in flight is copied too;
    // the copy gets the slot scale, whatever scale the original had reached.
    engine::SceneObject* card = makeCard(slot, spriteOf(topCard));
    card->setLocalScale(cardScaleOf(1));
    card->setLocalPosition(kEndCardOffset);
    auto* button = card->addComponent<MyButton>();
    button->targetGraphic = card->getComponent<engine::ui::Image>();
    // This is the slot number, not the card index; cardTap translates it through _cardSndIdxList.
    const int index = static_cast<int>(i);
    button->onClick.add(this, [this, index] { cardTap(index); });
  }

  // The blind starts clear, turns opaque, and clears again. The buttons appear while it is opaque,
  // so the change is not seen; the narration starts when it has cleared, and the ending button
  // opens after a further wait. On the test's clock these fall at 1, 2 and 4 seconds.
  engine::SceneObject* blind = makeBlind(0.f);
  engine::Ref<engine::SceneObject> blindRef = blind;
  engine::Sequence& seq = engine::sequence();
  Blind::appendFade(seq, blind, 1.f, kBlindInSeconds).appendCallback([this] {
    if (engine::SceneObject* home = _homeObj.get()) {
      home->setActive(true);
      // endingBtnClick disables this button, so an ending that follows a replay has to enable it
      // again.
      if (auto* button = home->getComponent<MyButton>()) button->setEnabled(true);
    }
    if (auto* button = endingBtn.get()) {
      button->object().setActive(true);
      if (engine::SceneObject* text = button->object().findChild("Text")) text->setActive(true);
    }
  });
  Blind::appendFade(seq, blind, 0.f, kEndingFadeOutSeconds)
      .appendCallback([this, blindRef] {
        // The id is kept so that endingBtnClick can stop a narration still playing.
        _narrSndId =
            SoundManager::getInstance().playEffect(edNarrSound, 0.f, false, kNarrationVolume);
        // A sequence of its own: the blind's end takes the fades' sequence with it.
        engine::sequence()
            .appendInterval(kEndingWaitSeconds)
            .appendCallback([this] {
              if (auto* button = endingBtn.get()) button->setInteractable(true);
            })
            .setTarget(&object());
        if (engine::SceneObject* b = blindRef.get()) world().destroy(b);
      })
      .setTarget(&object());
}

void GameScene::cardTap(int slot) {
  // A slot without a recorded card ends the tap before any sound.
  if (slot < 0 || slot >= static_cast<int>(_cardSndIdxList.size())) return;
  const int c = _cardSndIdxList[static_cast<size_t>(slot)];
  SoundManager& sound = SoundManager::getInstance();
  sound.playEffect(kCardSound, 0.f, false, 1.f);
  // Cuts off the card sound of the previous tap, so quick taps do not talk over each other.
  sound.stopEffect(_cardSndId);
  if (cardAudioList.empty())
    _cardSndId = sound.playEffect(kCardSound, 0.f, false, kCardTapVolume);
  else if (c >= 0 && c < static_cast<int>(cardAudioList.size()))
    _cardSndId = sound.playEffect(cardAudioList[static_cast<size_t>(c)], 0.f, false, 1.f);
  else
    _cardSndId = -1;

  engine::SceneObject* row = endingBtn ? endingBtn->object().findChild("cardObj") : nullptr;
  engine::SceneObject* tapped = slot < static_cast<int>(_endingCardslotList.size())
                                    ? _endingCardslotList[static_cast<size_t>(slot)].get()
                                    : nullptr;
  // The sounds have already started here, so without a row or slot the tap is still heard, just
  // without a popup.
  if (!row || !tapped) return;
  // A popup still running gives way to the new one at once.
  if (engine::SceneObject* old = row->findChild("effect")) {
    // The old popup's tween goes first, as its card is about to be destroyed; its completion
    // callback is not needed because the next line removes the popup.
    engine::killTweens(CARD_ANIMATION);
    world().destroy(old);
  }
  // Light and card share this parent, so destroying it removes the whole popup.
  engine::SceneObject* effect = row->addChild("effect");
  effect->setPosition(engine::Vec2{0.f, 0.f});
  makeLight(effect);
  engine::SceneObject* card = makeCard(effect, spriteOf(tapped->findChild("card")));
  card->setLocalScale(0.f);
  card->setPosition(engine::Vec2{0.f, 0.f});
  engine::Ref<engine::SceneObject> effectRef = effect;
  // Unlike a card won in play, this one does not fly anywhere: the popup ends as soon as the card
  // has grown.
  engine::sequence()
      .append(engine::scaleTo(card, cardScaleOf(0), kCardPopSeconds))
      .setEase(engine::Ease::OutElastic)
      .setId(CARD_ANIMATION)
      .onComplete([effectRef] {
        if (engine::SceneObject* e = effectRef.get()) engine::World::current().destroy(e);
      });
}

void GameScene::endingBtnClick() {
  Util& util = Util::getInstance();
  // The ending's card row lies in this band; its taps are the cards'.
  if (cardSlotCnt > 0 && panel && util.getTouchPos(panel.get()).y < kCardRowTop) return;
  _backKeyType = BackKeyType::NONE;
  // The way home is closed along with the ending button, so the player cannot start two ways out
  // at once.
  if (engine::SceneObject* home = _homeObj.get())
    if (auto* button = home->getComponent<MyButton>()) button->setEnabled(false);
  SoundManager& sound = SoundManager::getInstance();
  sound.stopEffect(_narrSndId);
  _narrSndId = -1;
  sound.reduceBackGround();
  if (auto* button = endingBtn.get()) button->setInteractable(false);

  // Without auto play nothing needs loading, and gameName stays as it is for the replay.
  if (!autoPlayOn()) {
    goNextGame();
    return;
  }
  // Set before the load because goNextGame receives no name and loadScene is given just the
  // scene's.
  util.gameName = util.getNextGameName();
  if (!panel) return;
  engine::SceneObject* load = panel->addChild("Load");
  load->setLocalScale(1.f);
  load->setLocalPosition(engine::Vec3{0.f, 0.f, 0.f});
  auto* loader = load->addComponent<LoadBundles>();
  loader->loadBundles(util.gameName);
  // The load answers from the next frame on: this listener is in time.
  loader->loadBundlesEvent.add(this, [this](bool isLoaded) { nextGameLoaded(isLoaded); });
}

// Each failing path must end in homeBtnClick, either at once or through the alert's answer; a
// plain return would leave the player at a locked ending.
void GameScene::nextGameLoaded(bool isLoaded) {
  if (isLoaded) {
    goNextGame();
    return;
  }
  // The ending is locked by now: the player's one way on is home.
  Util& util = Util::getInstance();
  if (!util.alertPrefab || !panel) {
    homeBtnClick();
    return;
  }
  engine::SceneObject* alertObj = engine::instantiate(*util.alertPrefab, panel.get());
  auto* alert = alertObj->getComponent<MyAlert>();
  if (!alert) {
    homeBtnClick();
    return;
  }
  alert->setAlert(MyString::MSG_Load_Fail, MyString::Confirm, "");
  // The answer's value is ignored: whichever button is pressed, the way leads home.
  alert->alertEvent.add(this, [this](int) { homeBtnClick(); });
}

// Shared by the replay and the next game; which of them it is gets decided in the callback, once
// the blind is opaque.
void GameScene::goNextGame() {
  setPauseButton(true);
  engine::SceneObject* blind = makeBlind(0.f);
  engine::Ref<engine::SceneObject> blindRef = blind;
  engine::Sequence& seq = engine::sequence();
  Blind::appendFade(seq, blind, 1.f, kBlindInSeconds)
      .appendCallback([this, blindRef] {
        // Undoes what endingPlay switched on and brings the opening button back, hidden by the
        // opaque blind.
        if (auto* button = endingBtn.get()) {
          button->object().setActive(false);
          if (engine::SceneObject* text = button->object().findChild("Text"))
            text->setActive(false);
        }
        if (auto* button = openingBtn.get()) {
          button->object().setActive(true);
          if (engine::SceneObject* text = button->object().findChild("Text")) text->setActive(true);
        }
        if (autoPlayOn()) {
          // The new scene places the objects the load has built; the blind stays till then.
          world().loadScene(kGameScene);
          return;
        }
        Util& util = Util::getInstance();
        util.sendAnalytics("Game", util.gameName, "Replay");
        // The opening is set up before this blind goes, so the ending is not uncovered in between.
        openingPlay();
        if (engine::SceneObject* b = blindRef.get()) world().destroy(b);
      })
      .setTarget(&object());
}
