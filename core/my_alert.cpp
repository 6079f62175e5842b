/*
 * Fills a template message box with its texts, sizes it to the message and reports which button
 * closed it. setAlert starts the grow-in, measures the text, derives the box height from it and
 * wires up the wanted buttons through showButton. _btnCnt, set there, chooses the button positions
 * and later tells onClickLeftBtn whether it has to play the closing sound. Both click handlers
 * raise alertEvent and then destroy the object, so listeners must be added before a click, and an
 * alert serves once.
 */
#include "core/my_alert.h"

#include <algorithm>

#include "core/my_button.h"
#include "core/sound_manager.h"
#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

RUMO_COMPONENT(MyAlert) {
  type.method("onClickLeftBtn", &MyAlert::onClickLeftBtn)
      .method("onClickRightBtn", &MyAlert::onClickRightBtn);
}

namespace {

engine::ui::RectTransform* rectOf(engine::SceneObject* o) {
  return o ? o->getComponent<engine::ui::RectTransform>() : nullptr;
}

// Without a RectTransform the same point is used as a plain local position.
void setAnchored(engine::SceneObject* o, engine::Vec2 p) {
  if (!o) return;
  if (auto* rect = rectOf(o))
    rect->setAnchoredPosition(p);
  else
    o->setLocalPosition(p);
}

}  // namespace

void MyAlert::onCreate() {
  // The root's own button only swallows the touches that miss the box's buttons.
  if (auto* button = object().getComponent<MyButton>()) button->setPressedScale(1.f);
}

engine::SceneObject* MyAlert::bg() const {
  return object().findChild("Bg");
}

// Gives a zero size when Bg or its RectTransform is absent.
engine::Vec2 MyAlert::getBgSize() const {
  auto* rect = rectOf(bg());
  return rect ? rect->size() : engine::Vec2{};
}

void MyAlert::setAlert(const std::string& msgStr, const std::string& leftStr,
                       const std::string& rightStr) {
  setAlert(1.f, {512.f, 307.f}, msgStr, leftStr, rightStr);
}

void MyAlert::setAlert(float scale, engine::Vec2 bgPos, const std::string& msgStr,
                       const std::string& leftStr, const std::string& rightStr) {
  world().trace().add("alert", {{"text", msgStr}, {"left", leftStr}, {"right", rightStr}});
  object().setLocalScale(engine::Vec3{1.f, 1.f, 1.f});
  object().setLocalPosition(engine::Vec2{0.f, 0.f});

  engine::SceneObject* box = bg();
  engine::SceneObject* msg = box ? box->findChild("msg") : nullptr;
  if (!box || !msg) {
    engine::log("MyAlert: the alert template lacks Bg/msg");
    return;
  }
  // Set before the tween starts, since this is where it grows from: for scale 1 from 0.7 to 1 in
  // 0.3 s. OutBack passes the end value briefly before settling.
  box->setLocalScale(engine::Vec3{kStartScale * scale, kStartScale * scale, 1.f});
  engine::scaleTo(box, engine::Vec2{scale, scale}, kGrowSeconds).setEase(engine::Ease::OutBack);
  setAnchored(box, bgPos);

  float h = 0.f;
  if (auto* text = msg->getComponent<engine::ui::Text>()) {
    // The size and the text must both be in place before preferredHeight is read, as the height
    // follows from how the text wraps.
    text->rectTransform().setSize(kMsgSize);
    text->text = msgStr;
    h = text->preferredHeight();
  }
  bool anyButton = !leftStr.empty() || !rightStr.empty();
  // A message 100 high with a button gives 100 + 120 + 60 = 280; an empty one without buttons
  // gives 120 and is raised to 200.
  float boxHeight = std::max(h + kPadding + (anyButton ? kButtonBand : 0.f), kMinBoxHeight);
  if (auto* rect = rectOf(box)) rect->setSize({kBoxWidth, boxHeight});
  // This is the message's centre, counted up from the box's bottom: for h 100 in a box of 280 it
  // is 280 - 40 - 50 = 190.
  setAnchored(msg, {kAloneX, boxHeight - kMsgTop - h / 2.f});

  _btnCnt = (leftStr.empty() ? 0 : 1) + (rightStr.empty() ? 0 : 1);
  if (_btnCnt == 0) return;
  // A lone button is centred and silenced, because its handler plays the closing sound itself.
  // Beside a right button, the left one keeps its own click sound and its handler plays none.
  if (!leftStr.empty())
    showButton("left_btn", _btnCnt == 2 ? kLeftX : kAloneX, leftStr, _btnCnt == 1,
               &MyAlert::onClickLeftBtn);
  if (!rightStr.empty())
    showButton("right_btn", _btnCnt == 2 ? kRightX : kAloneX, rightStr, true,
               &MyAlert::onClickRightBtn);
}

// Nothing here hides a button whose text is empty, so the template has to keep both inactive.
void MyAlert::showButton(const char* name, float x, const std::string& text, bool silent,
                         void (MyAlert::*onClick)()) {
  engine::SceneObject* button = bg()->findChild(name);
  if (!button) {
    engine::log(std::string("MyAlert: the alert template lacks ") + name);
    return;
  }
  button->setActive(true);
  setAnchored(button, {x, kButtonY});
  if (engine::SceneObject* label = button->findChild("Text"))
    if (auto* t = label->getComponent<engine::ui::Text>()) t->text = text;
  if (auto* b = button->getComponent<MyButton>()) {
    b->onClick.add(this, onClick);
    if (silent) b->clickSound = MyButton::ClickSound::NONE;
  }
}

void MyAlert::onClickLeftBtn() {
  if (_btnCnt == 1) SoundManager::getInstance().playEffect(kCloseSoundPath);
  alertEvent.raise(0);
  world().destroy(&object());
}

void MyAlert::onClickRightBtn() {
  SoundManager::getInstance().playEffect(kCloseSoundPath);
  alertEvent.raise(1);
  world().destroy(&object());
}
