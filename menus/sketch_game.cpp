/*
 * Rubs a cover texture away under the finger and raises endSketchEvent once enough check points
 * have been passed. Creation copies the cover, keeps the brush's alpha and lays out the points;
 * the start hangs the cover over the picture. While drawing is enabled, touches queue line pieces
 * in _drawPositionList and collect points in the same call, and drawPass() turns the queue into
 * stamps on a later frame. Collecting therefore depends on the finger's path alone and not on the
 * pixels erased.
 */
#include "menus/sketch_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "menus/looping_sound.h"

namespace {

// The bool exists only to run the registration during static initialisation; its value is never
// read.
[[maybe_unused]] const bool kRecordsRegistered =
    engine::ComponentRegistry::addRegistrar([](engine::ComponentRegistry& registry) {
      registry.record<SketchCheckInfo::SketchCheckArr>("SketchCheckInfo.SketchCheckArr")
          .field("arr", &SketchCheckInfo::SketchCheckArr::arr);
      registry.record<SketchCheckInfo>("SketchCheckInfo")
          .field("startPosition", &SketchCheckInfo::startPosition)
          .field("checkArr", &SketchCheckInfo::checkArr);
    });

std::string text(engine::Vec2 v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f)", static_cast<double>(v.x),
                static_cast<double>(v.y));
  return buffer;
}

// Guards stamp(), where converting a NaN or infinite coordinate to int would be undefined
// behaviour.
bool finite(engine::Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

RUMO_COMPONENT(SketchGame) {
  type.field("sourceDarkTex", &SketchGame::sourceDarkTex)
      .field("colorObj", &SketchGame::colorObj)
      .field("darkPosition", &SketchGame::darkPosition)
      .field("maskTex", &SketchGame::maskTex)
      .field("restCnt", &SketchGame::restCnt)
      .field("sortingOrder", &SketchGame::sortingOrder)
      .field("checkInfo", &SketchGame::checkInfo)
      .field("debugSpr", &SketchGame::debugSpr)
      .field("isDebug", &SketchGame::isDebug);
}

// --- creation --------------------------------------------------------------------------------

engine::SceneObject* SketchGame::boardParent() const {
  // The cover, the markers and the check points are all placed in this parent's local space,
  // beside the picture; without a picture the component's own object stands in.
  if (colorObj && colorObj->parent()) return colorObj->parent();
  return &object();
}

void SketchGame::onCreate() {
  _isClear = true;
  _isDrawing = _isBeginTouch = _isPlayEnable = false;
  _curSuccessCnt = 0;
  _sndId = -1;
  _isEnd = false;
  if (!colorObj) engine::log("SketchGame: content error: no colorObj; the cover goes on the board");
  // Rubbing writes into the pixels, so it works on a private copy and the shared source texture
  // stays whole.
  if (sourceDarkTex)
    _darkTex = engine::Texture::copy(*sourceDarkTex);
  else
    engine::log("SketchGame: content error: no sourceDarkTex; there is nothing to rub away");

  if (maskTex && maskTex->readable()) {
    _brushW = maskTex->width();
    _brushH = maskTex->height();
    const size_t pixels = static_cast<size_t>(_brushW) * _brushH;
    std::vector<uint8_t> rgba(pixels * 4);
    maskTex->getPixels32(0, 0, _brushW, _brushH, rgba);
    _brushAlpha.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) _brushAlpha[i] = rgba[i * 4 + 3];
  } else {
    engine::log("SketchGame: content error: the brush is missing or not readable");
  }

  engine::SceneObject* debugObj = boardParent()->addChild("debugObj");
  debugObj->setLocalScale(1.f);
  debugObj->setLocalPosition(engine::Vec2{0.f, 0.f});

  // The grid: columns go right and rows go down from the first point, one debug sprite apart.
  float w = debugSpr ? debugSpr->rect().width : 0.f;
  float h = debugSpr ? debugSpr->rect().height : 0.f;
  if (!debugSpr) engine::log("SketchGame: content error: no debugSpr; the grid has no spacing");
  int count = 0;
  for (size_t i = 0; i < checkInfo.checkArr.size(); ++i) {
    const auto& column = checkInfo.checkArr[i].arr;
    for (size_t j = 0; j < column.size(); ++j) {
      if (!column[j]) continue;
      // With a sprite of 40 by 30, the entry checkArr[2].arr[1] lies at startPosition + (80, -30).
      // Unset entries still take up their place in the grid.
      engine::Vec2 point = checkInfo.startPosition +
                           engine::Vec2{w * static_cast<float>(i), -h * static_cast<float>(j)};
      _checkPointList.push_back(point);
      ++count;
      if (isDebug) {
        engine::SceneObject* marker = debugObj->addChild("check");
        marker->setLocalScale(kCoverScale);
        marker->setLocalPosition(point);
        auto* renderer = marker->addComponent<engine::SpriteRenderer>();
        renderer->sprite = debugSpr;
        renderer->sortingOrder = kDebugSortingOrder;
        // Filled in step with _checkPointList, so one index names a point and its marker;
        // touchMoved() relies on this when it erases from both lists.
        _debugObjList.push_back(marker);
      }
    }
  }
  // At least one point must be collected, or the board could never end.
  if (restCnt >= count && count > 0)
    engine::log("SketchGame: content error: restCnt " + std::to_string(restCnt) + " for " +
                std::to_string(count) + " check points; the first point collected ends the board");
  if (count == 0) engine::log("SketchGame: content error: no check points; the first stroke ends");
  // 20 points with restCnt 3 need 17, and with restCnt 25 they need 1. Without points the target
  // is 0, which touchMoved() tests separately because its counter is compared only after a point
  // is collected.
  _maxSuccessCnt = count == 0 ? 0 : std::max(1, count - restCnt);
}

void SketchGame::onStart() {
  if (!_darkTex) return;
  engine::SceneObject* mask = boardParent()->addChild("mask");
  mask->setLocalScale(engine::Vec3{kCoverScale, kCoverScale, 1.f});
  mask->setLocalPosition(darkPosition);
  auto* renderer = mask->addComponent<engine::SpriteRenderer>();
  int order = sortingOrder;
  // An order of 0 counts as unset and puts the cover one above the picture.
  if (order == 0) {
    auto* picture = colorObj ? colorObj->getComponent<engine::SpriteRenderer>() : nullptr;
    order = picture ? picture->sortingOrder + 1 : 1;
  }
  renderer->sortingOrder = order;
  // stamp() takes one local unit as one cover pixel and darkPosition as the cover's middle, so the
  // 100 pixels per unit, kCoverScale and the central pivot have to be changed together with it.
  renderer->sprite = engine::Sprite::whole(_darkTex, {0.5f, 0.5f}, 100.f, "mask");
  _darkObj = mask;
}

// --- owner's switches -------------------------------------------------------------------------

void SketchGame::setDrawEnable(bool enable) {
  _isPlayEnable = enable;
  if (!enable) stopPaintSound();
}

void SketchGame::setClear() {
  if (_darkObj) world().destroy(_darkObj.get());
}

void SketchGame::stopPaintSound() {
  LoopingSound::stop(_sndId);
}

// --- the frame -------------------------------------------------------------------------------

void SketchGame::onLateUpdate() {
  // Drawing comes before the pump, so a piece queued by this frame's touch is stamped on the next
  // frame at the earliest.
  if (!Util::getInstance().isPause && _isPlayEnable) drawPass();
  // The pump keeps away while paused or a button is held, and sees the pause's releases.
  _pump.pump(
      _isPlayEnable, [this] { touchBegan(); }, [this] { touchMoved(); }, [this] { touchEnded(); });
}

engine::SceneObject* SketchGame::hostPanel() const {
  auto& util = Util::getInstance();
  return util.gameSceneObj ? util.gameSceneObj->find("Canvas/Panel") : nullptr;
}

void SketchGame::touchBegan() {
  engine::SceneObject* panel = hostPanel();
  if (!panel) {
    engine::log("SketchGame: no host panel to read touches in");
    return;
  }
  // The position is read in the host panel's space but compared directly with points in the
  // board's parent, so the two spaces must coincide.
  engine::Vec2 p = Util::getInstance().getTouchPos(panel);
  engine::log("touchPos === " + text(p));
  // Shifted on both axes so that the touchMoved() call below accepts even a motionless tap: with
  // an offset of 2 the distance is about 2.83, which is over the limit of 2.
  _prevTouchPoint = p + engine::Vec2{kTapOffset, kTapOffset};
  _isBeginTouch = true;
  // A loop left from a stroke whose end was never seen stops first.
  LoopingSound::play(_sndId,
                     world().service<engine::Content>().load<engine::AudioClip>(kPaintSound));
  touchMoved();
}

void SketchGame::touchMoved() {
  if (!_isBeginTouch) return;
  engine::SceneObject* panel = hostPanel();
  if (!panel) return;
  engine::Vec2 p = Util::getInstance().getTouchPos(panel);
  // A shorter move leaves _prevTouchPoint alone, so a slow drag adds up until it passes the limit
  // instead of being lost.
  if (engine::distance(p, _prevTouchPoint) <= kTapOffset) return;
  _drawPositionList.push_back({_prevTouchPoint, p});

  const float r = static_cast<float>(_brushW + _brushH) * kCheckRadius;
  engine::Vec2 way = p - _prevTouchPoint;
  // Samples lie less than r apart, so a fast swipe does not jump over points on its line: a way of
  // 25 with r = 10 gives n = 3 and samples at about 8.3, 16.7 and 25.
  int n = r > 0.f ? static_cast<int>(std::floor(way.length() / r)) + 1 : 1;
  for (int m = 1; m <= n; ++m) {
    engine::Vec2 sample = _prevTouchPoint + way * static_cast<float>(m) / static_cast<float>(n);
    for (size_t i = 0; i < _checkPointList.size(); ++i) {
      if (engine::distance(_checkPointList[i], sample) > r) continue;
      _checkPointList.erase(_checkPointList.begin() + static_cast<std::ptrdiff_t>(i));
      if (isDebug && i < _debugObjList.size()) {
        if (engine::SceneObject* marker = _debugObjList[i].get()) world().destroy(marker);
        _debugObjList.erase(_debugObjList.begin() + static_cast<std::ptrdiff_t>(i));
      }
      ++_curSuccessCnt;
      if (!_isEnd && _curSuccessCnt == _maxSuccessCnt) return endSketch();
      // One sample collects at most one point; leaving here also ends the index loop right after
      // the erase has shifted the list.
      break;
    }
  }
  if (_maxSuccessCnt == 0 && !_isEnd) return endSketch();
  _prevTouchPoint = p;
}

void SketchGame::endSketch() {
  engine::log("end sketch");
  // All state is settled before the event is raised, so a listener that enables drawing again is
  // not overruled afterwards. _isEnd keeps later points from raising it a second time.
  _isEnd = true;
  if (_isClear) {
    _isPlayEnable = false;
    stopPaintSound();
  }
  endSketchEvent.raise();
}

void SketchGame::touchEnded() {
  engine::log("_sndId === " + std::to_string(_sndId));
  if (!_isBeginTouch) return;
  _isBeginTouch = false;
  engine::log("_sndId === " + std::to_string(_sndId));
  stopPaintSound();
}

// --- erasing ---------------------------------------------------------------------------------

void SketchGame::drawPass() {
  if (_isDrawing || _drawPositionList.empty()) return;
  _isDrawing = true;
  const float spacing = static_cast<float>(std::min(_brushW, _brushH)) * kStampSpacing;
  // Pieces queued by a listener while stamping wait for the next pass.
  auto pieces = std::move(_drawPositionList);
  _drawPositionList.clear();
  for (const auto& piece : pieces) {
    if (piece.size() < 2) continue;
    engine::Vec2 a = piece[0], b = piece[1];
    engine::Vec2 way = b - a;
    // Stamps are spread evenly with both ends included: a length of 25 at spacing 10 gives k = 2
    // and stamps at 0, 12.5 and 25. A piece shorter than the spacing gets one at its start, as its
    // end is where the stroke's next piece begins.
    int k = spacing > 0.f ? static_cast<int>(std::floor(way.length() / spacing)) : 0;
    if (k <= 0) {
      stamp(a);
      continue;
    }
    for (int t = 0; t <= k; ++t) stamp(a + way * static_cast<float>(t) / static_cast<float>(k));
  }
  // Applied once after all the pieces rather than once per stamp.
  if (_darkTex) _darkTex->apply();
  _isDrawing = false;
}

void SketchGame::stamp(engine::Vec2 c) {
  if (!_darkTex || _brushAlpha.empty() || !finite(c)) return;
  const float coverW = static_cast<float>(_darkTex->width());
  const float coverH = static_cast<float>(_darkTex->height());
  const float brushW = static_cast<float>(_brushW), brushH = static_cast<float>(_brushH);
  // The stamp's corners in cover pixels, the cover's bottom-left at 0.
  float x0 = c.x - darkPosition.x - brushW / 2.f + coverW / 2.f;
  float y0 = c.y - darkPosition.y - brushH / 2.f + coverH / 2.f;
  float x1 = x0 + brushW, y1 = y0 + brushH;
  if (x0 > coverW || y1 < 0.f || x1 < 0.f || y0 > coverH) return;
  x1 = std::min(x1, coverW);
  y1 = std::min(y1, coverH);
  float bx = std::max(x0, 0.f), by = std::max(y0, 0.f);
  // For a cover 100 wide and a brush 20 wide centred on the left edge, x0 is -10 and x1 is 10. The
  // block then starts at cover column 0 with width 10 and reads the brush from column 10, its
  // right half.
  const int blockX = static_cast<int>(bx), blockY = static_cast<int>(by);
  const int blockW = static_cast<int>(x1 - bx), blockH = static_cast<int>(y1 - by);
  const int brushX = static_cast<int>(x0 < 0.f ? -x0 : 0.f);
  const int brushY = static_cast<int>(y0 < 0.f ? -y0 : 0.f);
  // An empty block, or one that truncation pushed past either texture, changes nothing.
  if (blockW <= 0 || blockH <= 0) return;
  if (blockX + blockW > _darkTex->width() || blockY + blockH > _darkTex->height()) return;
  if (brushX + blockW > _brushW || brushY + blockH > _brushH) return;

  // Bytes as the texture keeps them: the test is the float one, alpha > 1 - beta, in 1/255ths.
  _block.resize(static_cast<size_t>(blockW) * blockH * 4);
  if (!_darkTex->getPixels32(blockX, blockY, blockW, blockH, _block)) return;
  bool changed = false;
  for (int row = 0; row < blockH; ++row) {
    // The two buffers have different row lengths: the brush is stepped by its full width, the
    // block by the clipped one.
    const uint8_t* brush = &_brushAlpha[static_cast<size_t>(brushY + row) * _brushW + brushX];
    uint8_t* cover = &_block[static_cast<size_t>(row) * blockW * 4 + 3];
    for (int col = 0; col < blockW; ++col, cover += 4) {
      const int beta = brush[col];
      const int alpha = *cover;
      // Caps the cover's alpha at 255 - beta instead of subtracting: beta 200 brings 255 down to
      // 55, and a second stamp with 200 leaves 55. Overlapping stamps therefore do not add up, and
      // alpha never rises again.
      if (beta > 0 && alpha > 0 && alpha > 255 - beta) {
        *cover = static_cast<uint8_t>(255 - beta);
        changed = true;
      }
    }
  }
  if (changed) _darkTex->setPixels32(blockX, blockY, blockW, blockH, _block);
}
