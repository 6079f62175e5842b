/*
 * Turns queued window or script input into one consistent state per frame. The feeding methods
 * only append to queue_; sample(), run by the world in its input phase, clears the previous
 * frame's flags and applies entries in arrival order until the queue is empty or a release has to
 * end the frame. Pressed, held and released therefore change only there. The coordinate helpers
 * stand apart: they use the installed mapping, or else fit a height of 614 units to the screen.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace engine {

Input::Input(World& world) : world_(world) {
  world.addPhaseHook(Phase::Input, [this] { sample(); });
}

void Input::pointerDown(int id, Vec2 screen) {
  queue_.push_back({Raw::Pointer, {id, PointerPhase::Down, screen}});
}
void Input::pointerMove(int id, Vec2 screen) {
  queue_.push_back({Raw::Pointer, {id, PointerPhase::Move, screen}});
}
void Input::pointerUp(int id) {
  // Released where the finger last was: its latest queued position, else its current one.
  for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
    if (it->kind == Raw::Pointer && it->pointer.id == id) return pointerUp(id, it->pointer.screen);
  for (const auto& t : touches_)
    if (t.id == id) return pointerUp(id, t.screen);
  // No Down is known or queued for this id, so sample() will drop the event.
  pointerUp(id, position_);
}
void Input::pointerUp(int id, Vec2 screen) {
  queue_.push_back({Raw::Pointer, {id, PointerPhase::Up, screen}});
}
void Input::pressBack() { queue_.push_back({Raw::Back, {}}); }
void Input::pressKey(char key) {
  Raw r{Raw::Key, {}};
  r.key = key;
  queue_.push_back(r);
}
void Input::setFocus(bool focused) {
  Raw r{Raw::Focus, {}};
  r.focus = focused;
  queue_.push_back(r);
}

bool Input::keyPressedThisFrame(char key) const {
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

void Input::setScreenSize(float w, float h) {
  // At least 1 pixel, so that a window of zero height cannot cause a division by zero in
  // screenToWorld().
  screenW_ = w > 1.f ? w : 1.f;
  screenH_ = h > 1.f ? h : 1.f;
}

void Input::setScreenMapping(std::function<Vec2(Vec2)> screenToWorld,
                             std::function<Vec2(Vec2)> worldToScreen) {
  toWorld_ = std::move(screenToWorld);
  toScreen_ = std::move(worldToScreen);
}

Vec2 Input::screenToWorld(Vec2 screen) const {
  if (toWorld_) return toWorld_(screen);
  // The design height fills the screen; the width follows the aspect, centred.
  float k = 614.f / screenH_;
  // On a screen 1228 pixels high k is 0.5, so the top edge maps to y = 307.
  return {(screen.x - screenW_ * 0.5f) * k, (screen.y - screenH_ * 0.5f) * k};
}

Vec2 Input::worldToScreen(Vec2 world) const {
  if (toScreen_) return toScreen_(world);
  float k = screenH_ / 614.f;
  return {world.x * k + screenW_ * 0.5f, world.y * k + screenH_ * 0.5f};
}

void Input::sample() {
  frameEvents_.clear();
  keys_.clear();
  // held_, focused_ and position_ are left alone because they last across frames.
  pressed_ = released_ = back_ = focusChanged_ = false;
  // Fingers that ended last frame are gone now.
  std::erase_if(touches_, [](const Touch& t) { return t.releasedThisFrame; });
  for (auto& t : touches_) t.pressedThisFrame = false;
  uint64_t frame = world_.time().frameCount();

  while (!queue_.empty()) {
    Raw raw = queue_.front();
    if (raw.kind == Raw::Pointer) {
      PointerEvent e = raw.pointer;
      auto touch = std::find_if(touches_.begin(), touches_.end(),
                                [&](const Touch& t) { return t.id == e.id; });
      bool primary = e.id == 0;
      if (e.phase == PointerPhase::Down) {
        // With no touch entry made here, this finger's later moves and ups are dropped as unknown.
        if (!multiTouch_ && !primary) {
          queue_.pop_front();
          continue;
        }
        if (touch != touches_.end()) {  // a second down without an up: treat as a move
          e.phase = PointerPhase::Move;
        } else {
          touches_.push_back({e.id, e.screen, true, false});
        }
      } else {
        if (touch == touches_.end()) {  // a move or up of no known finger
          queue_.pop_front();
          continue;
        }
        // Leaving the entry in the queue also holds back everything behind it, keys included, so
        // the order is kept. A Down and Up queued together give a press in this frame and a
        // release in the next.
        if (e.phase == PointerPhase::Up && touch->pressedThisFrame) break;  // next frame
        touch->screen = e.screen;
        if (e.phase == PointerPhase::Up) touch->releasedThisFrame = true;
      }
      if (primary) {
        position_ = e.screen;
        if (e.phase == PointerPhase::Down && !held_) {
          pressed_ = held_ = true;
          ++pressCount_;
        } else if (e.phase == PointerPhase::Up) {
          released_ = true;
          held_ = false;
          ++releaseCount_;
          lastReleaseFrame_ = frame;
        }
      }
      frameEvents_.push_back(e);
      queue_.pop_front();
      // One press and one release of the pointer per frame at most.
      if (primary && e.phase == PointerPhase::Up) break;
    } else {
      if (raw.kind == Raw::Back) back_ = true;
      if (raw.kind == Raw::Key) keys_.push_back(raw.key);
      // Losing and regaining focus within one frame still sets focusChanged_, though focused_ ends
      // as it began.
      if (raw.kind == Raw::Focus && raw.focus != focused_) {
        focused_ = raw.focus;
        focusChanged_ = true;
      }
      queue_.pop_front();
    }
  }
}

}  // namespace engine
