/*
 * Scales and places a panel by the screen's horizontal scale and keeps the chosen mode in Prefs.
 * onCreate applies the stored mode, SetScreenType stores and applies a new one, and ResetPaner
 * applies the stored one again. ChangeHeight works on the scale those fits leave behind, so it has
 * to follow them: each fit sets scale and position anew and drops the banner band.
 */
#include "core/my_panel.h"

#include <algorithm>

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"

RUMO_COMPONENT(MyPanel) {
  type.method("ResetPaner", &MyPanel::ResetPaner);
}
RUMO_ENUM(MyPanel::eSType, {"RATIO", MyPanel::eSType::RATIO}, {"FULL", MyPanel::eSType::FULL})

engine::Ref<MyPanel> MyPanel::instance;

namespace {
// Clears the static reference on a context reset, so that the next run doesn't start from the last
// one's panel.
const bool kResetsRegistered = [] {
  engine::AppContext::onReset([] { MyPanel::instance.reset(); });
  return true;
}();
}  // namespace

MyPanel* MyPanel::getInstance() {
  if (MyPanel* alive = instance.get()) return alive;
  if (!engine::World::exists()) return nullptr;
  // May find nothing, so callers must expect null even when a world exists.
  MyPanel* found = engine::World::current().findFirstOfType<MyPanel>();
  instance = found;
  return found;
}

void MyPanel::onCreate() {
  instance = this;
  auto& prefs = world().service<engine::Prefs>();
  if (!prefs.has(PLAYER_SCREEN_KEY)) {
    prefs.set(PLAYER_SCREEN_KEY, static_cast<int>(eSType::FULL));
    fullFit();
    return;
  }
  // A stored value that is neither 0 nor 1 leaves the panel as it was laid out, whereas ResetPaner
  // treats any value but 0 as FULL.
  int stored = prefs.get(PLAYER_SCREEN_KEY, static_cast<int>(eSType::FULL));
  if (stored == static_cast<int>(eSType::RATIO)) ratioFit();
  if (stored == static_cast<int>(eSType::FULL)) fullFit();
}

void MyPanel::setAnchoredPosition(float x, float y) {
  if (auto* rect = object().getComponent<engine::ui::RectTransform>())
    rect->setAnchoredPosition({x, y});
  else
    object().setLocalPosition(engine::Vec2{x, y});
}

void MyPanel::fullFit() {
  float k = Util::getInstance().getScreenScale().x;
  object().setLocalScale(engine::Vec3{k, 1.f, 1.f});
  setAnchoredPosition(0.f, 0.f);
}

// Shrinks when the width is short but never enlarges, then halves the spare room to centre. At k
// 1.2 the scale stays 1 and x moves by 0.1 of the design width; at k 0.8 the scale is 0.8 and y
// moves by 0.1 of the design height.
void MyPanel::ratioFit() {
  float k = Util::getInstance().getScreenScale().x;
  float s = std::min(k, 1.f);
  object().setLocalScale(engine::Vec3{s, s, 1.f});
  if (k > 1.f)
    setAnchoredPosition(Util::kDesignWidth * (k - 1.f) * 0.5f, 0.f);
  else if (k < 1.f)
    setAnchoredPosition(0.f, (1.f - s) * Util::kDesignHeight * 0.5f);
  else
    setAnchoredPosition(0.f, 0.f);
}

void MyPanel::SetScreenType(eSType type) {
  auto& prefs = world().service<engine::Prefs>();
  if (type == eSType::FULL) {
    prefs.set(PLAYER_SCREEN_KEY, 1);
    fullFit();
  } else if (type == eSType::RATIO) {
    prefs.set(PLAYER_SCREEN_KEY, 0);
    ratioFit();
  }
}

void MyPanel::ResetPaner() {
  if (world().service<engine::Prefs>().get(PLAYER_SCREEN_KEY, 1) != 0)
    fullFit();
  else
    ratioFit();
}

void MyPanel::ChangeHeight(int bannerheight) {
  float screenHeight = world().service<engine::Input>().screenHeight();
  if (screenHeight <= 0.f) return;
  float a = (screenHeight - static_cast<float>(bannerheight)) / screenHeight;
  engine::Vec3 scale = object().localScale();
  // Only ever shrinks: a panel already this low or lower keeps its scale and position.
  if (scale.y <= a) return;
  object().setLocalScale(engine::Vec3{scale.x, a, scale.z});
  float x = object().localPosition().x;
  if (auto* rect = object().getComponent<engine::ui::RectTransform>())
    x = rect->anchoredPosition().x;
  // A banner of 100 on a screen of 1000 gives a = 0.9 and lifts the panel by 0.1 of the design
  // height. x is passed through to keep the fit's horizontal offset.
  setAnchoredPosition(x, (1.f - a) * Util::kDesignHeight);
}
