#pragma once
// The tween calls the system uses: make a tween of an object's property or of any value, build
// a sequence, and control tweens by id, string id or target. Each tween plays from the next tween
// phase of the frame; its start value is read when it starts (after its delay), its end value
// given here. Durations and delays are in seconds of game time (standing still at time scale
// 0) unless the tween asks for unscaled time.
//
//   engine::scaleTo(bg, 1.f, 0.3f).setEase(engine::Ease::OutBack);
//   engine::jumpTo(cat, marker, 20.f, 1, 0.5f).setId(kCatAppear + i);
//   if (engine::isTweenRunning(kArrowJump)) engine::killTweens(kArrowJump);
//
// A call given no object, or a destroyed one, answers a dead tween on which every call does
// nothing.

#include <functional>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/ease.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_service.h"

namespace engine {

// How a turn reads its end angle.
enum class RotateMode {
  Direct,    // from the stored angle, not brought into [0, 360), to the value: any size of turn
  Shortest,  // the shortest way: the change brought into (-180, 180]
  Relative,  // by the value (+1080 turns three times)
};

// --- the object's transform (local unless named world) --------------------------------------
Tween& moveTo(SceneObject* object, Vec2 localPosition, float duration);
Tween& moveXTo(SceneObject* object, float x, float duration);
Tween& moveYTo(SceneObject* object, float y, float duration);
Tween& moveWorldTo(SceneObject* object, Vec2 worldPosition, float duration);
Tween& scaleTo(SceneObject* object, float scale, float duration);  // every axis
Tween& scaleTo(SceneObject* object, Vec2 scale, float duration);   // x and y
Tween& scaleXTo(SceneObject* object, float x, float duration);
Tween& scaleYTo(SceneObject* object, float y, float duration);
// About z, in degrees.
Tween& rotateTo(SceneObject* object, float degrees, float duration,
                RotateMode mode = RotateMode::Direct);
// Jumps along the way to a local end point: each of `jumps` jumps peaks `power` above the
// straight line (below it when negative). With equal start and end x it writes y only, so a
// move of x at the same time carries it.
Tween& jumpTo(SceneObject* object, Vec2 localEnd, float power, int jumps, float duration);

// --- colour and alpha of a sprite renderer, UI graphic or skeleton ---------------------------
// The component must implement Colored; its object is the tween's target.
Tween& colorTo(Component* colored, Color color, float duration);
Tween& fadeTo(Component* colored, float alpha, float duration);

// --- any value, through a getter (read at the start) and a setter ---------------------------
Tween& tweenTo(std::function<float()> get, std::function<void(float)> set, float end,
               float duration);
Tween& tweenTo(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
Tween& tweenTo(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);

// An empty sequence to build.
Sequence& sequence();

// --- control of top-level tweens, by int id, string id, target object or TweenSelector::all()
// Each answers how many it acted on; no match does nothing.
int killTweens(const TweenSelector& which, bool complete = false);
// Every tween of the system. From inside a callback it stops the running tween at once; tweens
// made after it in the same callback play normally.
int killAllTweens(bool complete = false);
int completeTweens(const TweenSelector& which);
int pauseTweens(const TweenSelector& which);
int playTweens(const TweenSelector& which);
int restartTweens(const TweenSelector& which);
bool isTweenRunning(const TweenSelector& which);
// Alive tweens, in creation order (to set each one's time scale, for one).
std::vector<Ref<Tween>> tweensOf(const TweenSelector& which);
Ref<Tween> firstTweenOf(const SceneObject* target);
bool hasTweens(const SceneObject* target);

// The ease of every tween that names none (Linear until set).
void setDefaultEase(Ease ease);
Ease defaultEase();

}  // namespace engine
