/*
 * Asks for a button of a randomly chosen colour to be held down, and reports through
 * parentGateEvent whether that was done. onLateUpdate reads the touches itself: touchBegan finds
 * the button under the finger and, for the right colour, starts the bar and a timed sequence;
 * touchEnded cancels both. If the sequence runs out first, passed raises true, while close raises
 * false. Either way the gate destroys itself afterwards.
 */
#include "core/parent_gate.h"

#include "core/my_progress.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

RUMO_COMPONENT(ParentGate) {
  type.method("close", &ParentGate::close);
}

namespace {

// Any name other than red or yellow reads as green, so a new entry in _colors needs its own case
// here.
const char* koreanColour(const std::string& colour) {
  if (colour == "red") return "빨간색";
  if (colour == "yellow") return "노란색";
  return "초록색";
}

void setScale(engine::SceneObject* o, float s) {
  if (o) o->setLocalScale(engine::Vec3{s, s, o->localScale().z});
}

}  // namespace

void ParentGate::onCreate() {
  Util::getInstance().sendAnalytics("Parent_Gate", "Enter", "");
  _isBeginTouch = false;
  _colors = {"red", "yellow", "green"};
  if (auto* button = object().getComponent<engine::ui::Button>())
    button->onClick.add(this, &ParentGate::close);
  // The upper bound is excluded, so the pick is 0, 1 or 2 and always a valid index.
  int pick = world().random().intHalfOpen(0, static_cast<int>(_colors.size()));
  _correctColor = _colors[static_cast<size_t>(pick)];
  engine::SceneObject* box = object().findChild("Bg");
  if (!box) {
    engine::log("ParentGate: the gate template lacks Bg");
    return;
  }
  if (engine::SceneObject* label = box->findChild("Text"))
    if (auto* text = label->getComponent<engine::ui::Text>())
      text->text = std::string("부모님 확인을 위해서\n") + koreanColour(_correctColor) +
                   " 버튼을 2초간 눌러주세요.";
  _buttonObj = box->findChild("Button");
  _progressObj = box->findChild("Progress");
}

// Null when the template has no such bar. The hold is timed by the sequence and not by the bar, so
// callers just skip the display.
MyProgress* ParentGate::bar() const {
  engine::SceneObject* progress = _progressObj.get();
  engine::SceneObject* inner = progress ? progress->findChild("progress") : nullptr;
  return inner ? inner->getComponent<MyProgress>() : nullptr;
}

void ParentGate::onLateUpdate() {
  Util& util = Util::getInstance();
  // Keeps the gate from reacting to a touch that a MyButton is holding.
  if (util.isPause || util.isButtonPressed) return;
  auto& input = world().service<engine::Input>();
  if (input.pressedThisFrame()) touchBegan();
  if (input.releasedThisFrame() && _isBeginTouch) touchEnded();
}

void ParentGate::touchBegan() {
  engine::SceneObject* box = object().findChild("Bg");
  engine::SceneObject* buttons = _buttonObj.get();
  if (!box || !buttons) return;
  engine::Vec2 touch = Util::getInstance().getTouchPos(object().parent());
  engine::Vec2 origin = box->localPosition().xy();
  if (auto* rect = box->getComponent<engine::ui::RectTransform>())
    origin = rect->anchoredPosition() - rect->size() / 2.f;
  for (const auto& colour : _colors) {
    engine::SceneObject* button = buttons->findChild(colour);
    if (!button) continue;
    if (engine::distance(button->localPosition().xy() + origin, touch) > kTouchRadius) continue;
    _isBeginTouch = true;
    selectedColor = colour;
    setScale(button, kPressedScale);
    // A wrong colour also looks pressed but starts nothing, so holding it never passes.
    if (colour == _correctColor) {
      if (MyProgress* progress = bar()) progress->progressTo(100.f, kHoldSeconds);
      engine::sequence()
          .appendInterval(kHoldSeconds)
          .appendCallback([this] { passed(); })
          .setTarget(_progressObj.get())
          .setOwner(&object());
    }
    return;
  }
}

void ParentGate::touchEnded() {
  if (engine::SceneObject* buttons = _buttonObj.get())
    setScale(buttons->findChild(selectedColor), 1.f);
  // Stops the sequence before passed can run. The bar's own tween has a separate id and is stopped
  // through the bar below.
  engine::killTweens(_progressObj.get());
  if (MyProgress* progress = bar()) {
    progress->stopProgress();
    progress->progressTo(0.f, 0.f);
  }
  _isBeginTouch = false;
}

void ParentGate::passed() {
  Util::getInstance().sendAnalytics("Parent_Gate", "Success", "");
  parentGateEvent.raise(true);
  world().destroy(&object());
}

void ParentGate::close() {
  SoundManager::getInstance().playEffect("Sound/btn_2");
  // Otherwise a hold still running could report success after the refusal.
  engine::killTweens(_progressObj.get());
  parentGateEvent.raise(false);
  world().destroy(&object());
}
