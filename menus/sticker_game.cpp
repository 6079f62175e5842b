/*
 * Runs a board on which stickers are dragged from a tray onto outlines. One index ties a tray
 * sticker, its draggable copy and its outline together across three lists, so the lists must keep
 * the same order. Creation builds the layers, setPlayEnable(true) fades the tray and plate in
 * after a delay, and touches count once the plate's fade is done. A drag runs through touchBegan,
 * touchMoved and touchEnded, which share _selectedIdx and _isBeginTouch, and ends in placeSticker
 * or sendBack. When as many stickers are placed as there are outlines, finishBoard raises the end
 * event.
 */
#include "menus/sticker_game.h"

#include <algorithm>
#include <limits>

#include "core/bling_bling.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "menus/game_scene.h"

namespace {

// Registered by hand: the nested record needs a name of its own beside StickerInfo.
[[maybe_unused]] const bool kRecordsRegistered =
    engine::ComponentRegistry::addRegistrar([](engine::ComponentRegistry& registry) {
      registry.record<StickerInfo::Info>("StickerInfo.Info")
          .field("sprite", &StickerInfo::Info::sprite)
          .field("position", &StickerInfo::Info::position)
          .field("obj", &StickerInfo::Info::obj)
          .field("isEnabled", &StickerInfo::Info::isEnabled);
      registry.record<StickerInfo>("StickerInfo")
          .field("infoList", &StickerInfo::infoList)
          .field("orderInLayer", &StickerInfo::orderInLayer);
      registry.record<StickerBottomInfo>("StickerBottomInfo")
          .field("sprite", &StickerBottomInfo::sprite)
          .field("position", &StickerBottomInfo::position)
          .field("size", &StickerBottomInfo::size)
          .field("color", &StickerBottomInfo::color)
          .field("orderInLayer", &StickerBottomInfo::orderInLayer);
      registry.enumeration<StickerGame::EndType>(
          "StickerGame.EndType",
          {{"NORMAL", StickerGame::EndType::NORMAL}, {"FAST", StickerGame::EndType::FAST}});
    });

// A missing sprite counts as width 0, which callers test before dividing by it.
float spriteWidth(const std::shared_ptr<engine::Sprite>& sprite) {
  return sprite ? sprite->rect().width : 0.f;
}

}  // namespace

RUMO_COMPONENT(StickerGame) {
  type.field("bottomInfo", &StickerGame::bottomInfo)
      .field("startInfo", &StickerGame::startInfo)
      .field("moveInfo", &StickerGame::moveInfo)
      .field("endInfo", &StickerGame::endInfo);
}

// --- creation --------------------------------------------------------------------------------

engine::SpriteRenderer* StickerGame::addRenderer(engine::SceneObject* o,
                                                 const std::shared_ptr<engine::Sprite>& sprite,
                                                 int order) {
  auto* renderer = o->addComponent<engine::SpriteRenderer>();
  renderer->sprite = sprite;
  renderer->sortingOrder = order;
  return renderer;
}

void StickerGame::buildLayer(StickerInfo& info, engine::SceneObject* parent, const char* prefix) {
  for (size_t i = 0; i < info.infoList.size(); ++i) {
    auto& entry = info.infoList[i];
    // Set whatever the content holds. placeSticker clears it, and a cleared entry is left out of
    // picking, the hint and the closing fade.
    entry.isEnabled = true;
    engine::SceneObject* o = parent->addChild(std::string(prefix) + " " + std::to_string(i + 1));
    addRenderer(o, entry.sprite, info.orderInLayer);
    o->setLocalPosition(entry.position);
    entry.obj = o;
  }
}

void StickerGame::onCreate() {
  _isTouchEnable = _isStart = _isBeginTouch = false;
  _selectedIdx = -1;
  _endType = EndType::NORMAL;
  // The goal is the number of outlines, not of stickers: with 5 stickers and 3 outlines the board
  // ends at the third placement, and the other two always fly back.
  _maxSuccessCnt = static_cast<int>(endInfo.infoList.size());

  // Content faults that would leave a sticker that cannot be dragged or a board that never ends.
  if (moveInfo.infoList.size() < startInfo.infoList.size())
    engine::log("StickerGame: content error: " + std::to_string(moveInfo.infoList.size()) +
                " copies for " + std::to_string(startInfo.infoList.size()) +
                " stickers; the stickers without a copy cannot be picked");
  for (size_t i = 0; i < moveInfo.infoList.size() && i < startInfo.infoList.size(); ++i)
    if (spriteWidth(moveInfo.infoList[i].sprite) <= 0.f)
      engine::log("StickerGame: content error: copy " + std::to_string(i + 1) +
                  " has no sprite width; it flies back at scale 100");
  if (endInfo.infoList.size() > std::min(startInfo.infoList.size(), moveInfo.infoList.size()))
    engine::log(
        "StickerGame: content error: more outlines than stickers to place; the board "
        "cannot end");

  auto& world = this->world();
  auto& util = Util::getInstance();

  // The plate.
  engine::SceneObject* bottom = object().addChild("bottom");
  bottom->setLocalPosition(bottomInfo.position);
  std::shared_ptr<engine::Sprite> plateSprite = bottomInfo.sprite;
  if (plateSprite) {
    bottom->setLocalScale(kStickerScale);
  } else {
    plateSprite = util.layerSprite;
    float w = plateSprite ? plateSprite->rect().width : 0.f;
    float h = plateSprite ? plateSprite->rect().height : 0.f;
    // Guards the division below. A layer sprite 50 pixels wide and a size.x of 400 give a scale of
    // 100 / 50 * 400 = 800, which at 100 pixels per unit draws 400 units wide.
    if (w > 0.f && h > 0.f)
      bottom->setLocalScale(
          engine::Vec3{100.f / w * bottomInfo.size.x, 100.f / h * bottomInfo.size.y, 1.f});
    else
      engine::log("StickerGame: no layer sprite for the plate");
  }
  auto* plate = addRenderer(bottom, plateSprite, bottomInfo.orderInLayer);
  plate->color = bottomInfo.color;
  // Must follow the colour's assignment, which would overwrite it. startBoard later fades the
  // plate to alpha 1, whatever alpha the content's colour had.
  plate->color.a = 0.f;
  plate->material = world.service<engine::Content>().load<engine::Material>(kPlateMaterial);
  _bottomObj = bottom;

  // The three layers stay at scale 1 and at the origin, so tray, copy and outline positions share
  // the board's own space and can be compared directly with each other and with the touch point.
  auto layerParent = [&](const char* name) {
    engine::SceneObject* o = object().addChild(name);
    o->setLocalScale(1.f);
    o->setLocalPosition(engine::Vec2{0.f, 0.f});
    return o;
  };
  _startParent = layerParent("startParent");
  _moveParent = layerParent("moveParent");
  _endParent = layerParent("endParent");

  buildLayer(startInfo, _startParent.get(), "start");
  for (auto& entry : startInfo.infoList) {
    entry.obj->setLocalScale(0.f);
    entry.obj->getComponent<engine::SpriteRenderer>()->color.a = 0.f;
  }
  buildLayer(moveInfo, _moveParent.get(), "move");
  for (auto& entry : moveInfo.infoList) {
    entry.obj->setLocalScale(kStickerScale);
    // Replaces the content position that buildLayer has just applied; a copy gets its real place
    // from the finger in touchMoved.
    entry.obj->setLocalPosition(engine::Vec2{kParkedCopy, kParkedCopy});
    entry.obj->setActive(false);  // shown while dragged or placed
  }
  buildLayer(endInfo, _endParent.get(), "end");
  for (auto& entry : endInfo.infoList) entry.obj->setLocalScale(kStickerScale);
}

// --- switching on ----------------------------------------------------------------------------

void StickerGame::setPlayEnable(bool isEnable) {
  engine::log("sticker setplayenable");
  // Touches also need _isStart, which comes only after kStartDelay and the plate's fade, so
  // switching on does not open the board at once.
  _isTouchEnable = isEnable;
  if (!isEnable) return;
  engine::sequence()
      .appendInterval(kStartDelay)
      .appendCallback([this] { startBoard(); })
      .setOwner(this);
}

void StickerGame::startBoard() {
  if (auto* plate = _bottomObj ? _bottomObj->getComponent<engine::SpriteRenderer>() : nullptr) {
    // The end of this fade is what opens the board to touches and starts the wait for the first
    // hint, so the plate needs its renderer even when its sprite is missing.
    engine::fadeTo(plate, 1.f, kFadeSeconds).setOwner(this).onComplete([this] {
      _isStart = true;
      startHintLater();
    });
  }
  for (auto& entry : startInfo.infoList) {
    engine::SceneObject* o = entry.obj.get();
    if (!o) continue;
    o->setLocalScale(kStickerScale);
    engine::fadeTo(o->getComponent<engine::SpriteRenderer>(), 1.f, kFadeSeconds).setOwner(this);
  }
}

// --- the input pump --------------------------------------------------------------------------

void StickerGame::onLateUpdate() {
  // The pump keeps away while paused or a button is held.
  TouchPump::Pass pass = _pump.next(_isStart && _isTouchEnable);
  engine::Ref<StickerGame> self(this);
  // A release left over from earlier is handled first, so the old drag is closed before a new
  // press in the same frame takes over _selectedIdx.
  if (pass.pendingEnded) touchEnded();
  // The release may have ended the board, or a listener removed it.
  if (!self || !_isTouchEnable) return;
  // Press, move and release are handled in this order, so a tap that falls within one frame still
  // makes a complete drag.
  if (pass.began) touchBegan();
  if (pass.moved) touchMoved();
  if (pass.ended) touchEnded();
}

// A sticker needs both a tray entry and a copy to be dragged. An outline is checked apart, since a
// sticker without one can still be picked up. The index -1 fails both checks, so the accessors
// below return null when nothing is selected.
bool StickerGame::pickable(int idx) const {
  return idx >= 0 && idx < static_cast<int>(startInfo.infoList.size()) &&
         idx < static_cast<int>(moveInfo.infoList.size());
}

bool StickerGame::hasOutline(int idx) const {
  return idx >= 0 && idx < static_cast<int>(endInfo.infoList.size());
}

engine::SceneObject* StickerGame::trayObj(int idx) const {
  return pickable(idx) ? startInfo.infoList[idx].obj.get() : nullptr;
}
engine::SceneObject* StickerGame::copyObj(int idx) const {
  return pickable(idx) ? moveInfo.infoList[idx].obj.get() : nullptr;
}
engine::SceneObject* StickerGame::outlineObj(int idx) const {
  return hasOutline(idx) ? endInfo.infoList[idx].obj.get() : nullptr;
}

// Works in two passes: a sticker whose rectangle holds the point wins, the first in the list where
// several overlap, and only if none does is the nearest centre within kPickRadius taken. Returns
// -1 when both passes find nothing.
int StickerGame::pick(engine::Vec2 p) const {
  const int n = static_cast<int>(startInfo.infoList.size());
  for (int i = 0; i < n; ++i) {
    const auto& entry = startInfo.infoList[i];
    engine::SceneObject* o = entry.obj.get();
    if (!entry.isEnabled || !pickable(i) || !o || !entry.sprite) continue;
    engine::Vec2 c = o->localPosition().xy();
    // The sprite's pixel size is taken as design units. The right and top edges are excluded: a
    // sticker 100 wide centred at x 200 takes 150 up to, but not including, 250.
    engine::Vec2 half = entry.sprite->rect().size() * 0.5f;
    if (p.x >= c.x - half.x && p.x < c.x + half.x && p.y >= c.y - half.y && p.y < c.y + half.y)
      return i;
  }
  int nearest = -1;
  float best = kPickRadius;
  for (int i = 0; i < n; ++i) {
    const auto& entry = startInfo.infoList[i];
    engine::SceneObject* o = entry.obj.get();
    if (!entry.isEnabled || !pickable(i) || !o) continue;
    float d = engine::distance(p, o->localPosition().xy());
    // best starts at the pick radius, so this one test is also the limit. Being strict, it rejects
    // a centre exactly at the radius and keeps the lower index on a tie.
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  return nearest;
}

void StickerGame::showTouchEffect(engine::Vec2 p) {
  auto& util = Util::getInstance();
  GameScene* host = util.gameSceneObj ? util.gameSceneObj->getComponent<GameScene>() : nullptr;
  if (host) host->showEffect(p);
}

void StickerGame::touchBegan() {
  engine::Vec2 p = Util::getInstance().getTouchPos(&object());
  showTouchEffect(p);
  int idx = pick(p);
  engine::SceneObject* copy = copyObj(idx);
  if (idx < 0 || !copy) return;  // nothing near, or an owner removed the copy

  SoundManager::getInstance().playEffect(kClickSound, 0.f, false, 1.f);
  // Both the waiting hint and the running one must go; a wait left alone would start the tray
  // pulsing in the middle of the drag.
  engine::killTweens(START_SCALE_SEQUENCE);
  stopScaleAnimation();

  _selectedIdx = idx;
  // The copy's name holds the drag's state: "in" while it is within kPlaceRadius of its outline,
  // "out" otherwise. touchMoved switches it and touchEnded decides by it, so nothing else may
  // rename the copy during a drag.
  copy->setName("out");
  // The copy may still be flying home from an earlier drag. Left running, that flight would pull
  // it from the finger and, at its end, hide it and show the tray sticker again.
  engine::killTweens(BACK_ANIMATION + idx);

  if (engine::SceneObject* tray = trayObj(idx)) tray->setActive(false);
  copy->setActive(true);
  _isBeginTouch = true;
  // Puts the copy under the finger at once, not at its parked or last position, and lets a press
  // already close to the outline count as "in".
  touchMoved();
}

void StickerGame::touchMoved() {
  if (!_isBeginTouch || !pickable(_selectedIdx)) return;
  engine::SceneObject* copy = copyObj(_selectedIdx);
  if (!copy) return;
  copy->setLocalPosition(Util::getInstance().getTouchPos(&object()));
  engine::SceneObject* outline = outlineObj(_selectedIdx);
  // Without an outline the copy follows the finger but stays "out", so its release sends it back.
  if (!outline) return;
  float d = engine::distance(copy->localPosition().xy(), outline->localPosition().xy());
  // Testing the name as well as the distance makes the pulse start once on entering the radius,
  // not again on each move inside it.
  if (d <= kPlaceRadius && copy->name() == "out") {
    copy->setName("in");
    engine::sequence()
        .append(engine::scaleTo(copy, kPulseScale, kPulseSeconds))
        .append(engine::scaleTo(copy, kStickerScale, kPulseSeconds))
        .setLoops(-1)
        .setId(MOVE_SCALE_ANIMATION)
        .setOwner(this);
  } else if (d > kPlaceRadius && copy->name() == "in") {
    copy->setName("out");
    engine::killTweens(MOVE_SCALE_ANIMATION);
    // The killed pulse can stop at any size between its two scales, so the size is set back by
    // hand.
    copy->setLocalScale(kStickerScale);
  }
}

void StickerGame::touchEnded() {
  if (!_isBeginTouch) return;
  _isBeginTouch = false;
  if (!pickable(_selectedIdx)) return;
  const int idx = _selectedIdx;
  engine::SceneObject* copy = copyObj(idx);
  if (!copy) return;

  if (engine::isTweenRunning(MOVE_SCALE_ANIMATION)) {
    engine::killTweens(MOVE_SCALE_ANIMATION);
    // Gives the landing bounce in placeSticker a fixed size to start from, wherever the pulse
    // stopped.
    copy->setLocalScale(kDroppedScale);
  }
  bool placed = copy->name() == "in" && outlineObj(idx);
  if (placed) {
    placeSticker(idx);
    if (!alive()) return;  // a listener removed the board
    // Returning here skips startHintLater, so no new hint is queued on a finished board.
    if (_successCnt == _maxSuccessCnt) return finishBoard();
  } else {
    sendBack(idx);
  }
  _selectedIdx = -1;
  startHintLater();
}

void StickerGame::placeSticker(int idx) {
  engine::SceneObject* copy = copyObj(idx);
  engine::SceneObject* outline = outlineObj(idx);
  startInfo.infoList[idx].isEnabled = false;

  auto* copyRenderer = copy->getComponent<engine::SpriteRenderer>();
  // One above the outlines, so the landed sticker covers its outline while that fades out.
  copyRenderer->sortingOrder = endInfo.orderInLayer + 1;
  copy->setLocalPosition(outline->localPosition().xy());
  copyRenderer->color.a = 0.f;
  engine::sequence()
      .append(engine::fadeTo(copyRenderer, 1.f, kLandSeconds))
      .join(engine::scaleTo(copy, kStickerScale, kLandSeconds).setEase(engine::Ease::OutBounce))
      .setOwner(this);

  if (_isEndFade) {
    // This fade is not owned by the board, so its callback captures only a ref to the outline and
    // nothing of the board.
    engine::Ref<engine::SceneObject> fading(outline);
    engine::fadeTo(outline->getComponent<engine::SpriteRenderer>(), 0.f, kOutlineFadeSeconds)
        .onComplete([fading] {
          if (fading) fading->setActive(false);
        });
  } else {
    outline->setActive(false);
  }

  engine::SceneObject* bling = object().addChild("bling");
  bling->addComponent<BlingBling>()->playBlingBling(outline->localPosition().xy(), {100.f, 100.f},
                                                    2, 1000, 1.f, 0.f, 1.f);

  // Counted before the events go out, so listeners already see the new total.
  ++_successCnt;
  // A listener of the first event may destroy the board. The ref tells this without touching a
  // member, and the second event, itself a member, is then not raised.
  engine::Ref<StickerGame> self(this);
  successStickerEvent.raise(idx);
  if (!self) return;
  successStickerEventWithGameObj.raise(copy, idx);
}

void StickerGame::sendBack(int idx) {
  engine::SceneObject* copy = copyObj(idx);
  engine::SceneObject* tray = trayObj(idx);
  const auto& trayEntry = startInfo.infoList[idx];
  float copyWidth = spriteWidth(moveInfo.infoList[idx].sprite);
  // Shrinks or grows the copy to the width its tray sprite has at scale 100: a tray sprite 80 wide
  // and a copy 160 wide give 80 / 160 * 100 = 50. A copy without width gets 100, which avoids
  // dividing by zero.
  float scale = copyWidth > 0.f ? spriteWidth(trayEntry.sprite) / copyWidth * 100.f : 100.f;
  engine::Ref<engine::SceneObject> copyRef(copy), trayRef(tray);
  // The tray sticker reappears only when the copy has arrived, so the two are not seen together.
  // The id carries the index, so several copies can fly at once and picking one up again stops
  // only its own flight.
  engine::sequence()
      .append(engine::moveTo(copy, trayEntry.position, kBackSeconds))
      .join(engine::scaleTo(copy, scale, kBackSeconds))
      .appendCallback([copyRef, trayRef] {
        if (trayRef) trayRef->setActive(true);
        if (copyRef) {
          copyRef->setActive(false);
          copyRef->setLocalScale(kStickerScale);
        }
      })
      .setId(BACK_ANIMATION + idx)
      .setOwner(this);
}

void StickerGame::finishBoard() {
  // Switched off before the wait, so no further sticker can be picked while the board closes.
  _isTouchEnable = false;
  auto& board = engine::sequence();
  board.appendInterval(kEndWait);
  if (_endType == EndType::NORMAL) {
    board.appendCallback([this] {
      if (_bottomObj)
        engine::fadeTo(_bottomObj->getComponent<engine::SpriteRenderer>(), 0.f, kFadeSeconds)
            .setOwner(this);
      // Stickers still enabled here are the ones left in the tray, which exist when there are more
      // stickers than outlines.
      for (auto& entry : startInfo.infoList)
        if (entry.isEnabled && entry.obj)
          engine::fadeTo(entry.obj->getComponent<engine::SpriteRenderer>(), 0.f, kFadeSeconds)
              .setOwner(this);
    });
    // The fades above run as tweens of their own, so the sequence has to wait out their length.
    // NORMAL thus raises the end event after kEndWait plus kFadeSeconds, FAST after kEndWait
    // alone.
    board.appendInterval(kFadeSeconds);
  }
  board.appendCallback([this] { endStickerEvent.raise(); }).setOwner(this);
}

// --- the hint ----------------------------------------------------------------------------------

void StickerGame::startHintLater() {
  // The id lets touchBegan cancel the wait when a sticker is picked up; touchEnded starts a new
  // one unless the board is finished. A press that picks nothing leaves the wait running.
  engine::sequence()
      .appendInterval(kHintWait)
      .appendCallback([this] { startScaleAnimation(); })
      .setId(START_SCALE_SEQUENCE)
      .setOwner(this);
}

void StickerGame::startScaleAnimation() {
  int k = 0;
  for (auto& entry : startInfo.infoList) {
    if (!entry.isEnabled || !entry.obj) continue;
    // k counts only the stickers still in the tray, so placed ones leave no gap in the wave. The
    // stagger added before the pulse is taken off the rest after it: with a stagger of 0.1 s the
    // third sticker starts 0.2 s later and rests 0.2 s less. All loops so keep one length and stay
    // in step, as long as the stagger does not exceed kHintRestWait.
    float stagger = kHintStagger * static_cast<float>(k++);
    engine::SceneObject* o = entry.obj.get();
    engine::sequence()
        .appendInterval(kHintFirstWait + stagger)
        .append(engine::scaleTo(o, kHintScale, kPulseSeconds))
        .append(engine::scaleTo(o, kStickerScale, kPulseSeconds))
        .appendInterval(std::max(0.f, kHintRestWait - stagger))
        .setLoops(-1)
        .setId(START_SCALE_ANIMATION)
        .setOwner(this);
  }
}

void StickerGame::stopScaleAnimation() {
  engine::log("stopScaleAnimation");
  engine::killTweens(START_SCALE_ANIMATION);
  // Killing a pulse leaves its sticker at whatever size it had reached, so the normal scale is put
  // back.
  for (auto& entry : startInfo.infoList)
    if (entry.obj) entry.obj->setLocalScale(kStickerScale);
}
