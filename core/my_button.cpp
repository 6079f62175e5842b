/*
 * Turns pointer events into a press effect, a click sound and the shared flag
 * Util::isButtonPressed. A press sets _isDown, and enter and exit do nothing without it. Despite
 * its name, _isExit is true while the held pointer is over the button, and only then does the
 * release sound.
 */
#include "core/my_button.h"

#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/scene/scene_object.h"

RUMO_ENUM(MyButton::ClickSound, {"DEFAULT", MyButton::ClickSound::DEFAULT},
          {"NONE", MyButton::ClickSound::NONE})
RUMO_COMPONENT(MyButton) {
  type.inherits<engine::ui::Button>()
      .field("pressedScale", &MyButton::pressedScale)
      .field("clickSound", &MyButton::clickSound);
}

void MyButton::onCreate() {
  Button::onCreate();
  engine::Vec3 s = object().localScale();
  _originScale = {s.x, s.y};
}

void MyButton::scaleTarget(float factor) {
  engine::ui::Graphic* graphic = targetGraphic.get();
  engine::SceneObject& target = graphic ? graphic->object() : object();
  // Multiplies the stored original scale, not the current one, so repeated enters and exits don't
  // add up.
  target.setLocalScale(
      engine::Vec3{_originScale.x * factor, _originScale.y * factor, target.localScale().z});
}

void MyButton::onPointerDown(const engine::ui::PointerEventData& e) {
  if (e.pointerId != 0) {
    setInteractable(false);  // a second finger never clicks
    return;
  }
  // Undoes the lock that a second finger may have left behind.
  setInteractable(true);
  _isDown = true;
  Util::getInstance().isButtonPressed = true;
  onPointerEnter(e);
}

void MyButton::onPointerEnter(const engine::ui::PointerEventData&) {
  if (!_isDown) return;
  scaleTarget(pressedScale);
  _isExit = true;
}

void MyButton::onPointerExit(const engine::ui::PointerEventData&) {
  if (!_isDown) return;
  scaleTarget(1.f);
  _isExit = false;
}

void MyButton::onPointerUp(const engine::ui::PointerEventData&) {
  if (_isDown && _isExit && clickSound == ClickSound::DEFAULT)
    SoundManager::getInstance().playEffect(kClickSoundPath, 0.f, false, 1.f);
  scaleTarget(1.f);
  _isDown = false;
  Util::getInstance().isButtonPressed = false;
}

// Does nothing unless this button is held, so disabling an idle one can't clear the flag another
// button has set. The hasInstance check keeps teardown from asking for a Util that is already
// gone.
void MyButton::release() {
  if (!_isDown) return;
  scaleTarget(1.f);
  _isDown = false;
  if (Util::hasInstance()) Util::getInstance().isButtonPressed = false;
}

void MyButton::onDisable() {
  release();
  Button::onDisable();
}

void MyButton::onDestroy() {
  release();
  Button::onDestroy();
}
