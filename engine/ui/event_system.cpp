#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace engine::ui {
namespace {

// The nearest object at or above `from` with an active and enabled component of kind T.
template <class T>
SceneObject* handlerObject(SceneObject* from) {
  for (SceneObject* o = from; o; o = o->parent())
    for (Component* c : o->components())
      if (c->isActiveAndEnabled() && dynamic_cast<T*>(c)) return o;
  return nullptr;
}

// Calls `fn` on every active and enabled component of kind T on `object`, each checked again
// just before its turn (an earlier one may have disabled or destroyed it).
template <class T, class Fn>
void each(SceneObject* object, Fn fn) {
  if (!object) return;
  std::vector<Ref<Component>> found;
  for (Component* c : object->components())
    if (dynamic_cast<T*>(c)) found.emplace_back(c);
  for (auto& ref : found) {
    Component* c = ref.get();
    if (c && c->isActiveAndEnabled()) fn(*dynamic_cast<T*>(c));
  }
}

// Depth-first walk of the canvases for the topmost raycast target under a world point.
struct Hit {
  Graphic* graphic = nullptr;
  int order = 0;
  float z = 0.f;
  uint32_t canvasIndex = 0, index = 0;
  // Drawn later: the draw order of draw_list.h.
  bool over(const Hit& o) const {
    if (!o.graphic) return true;
    if (order != o.order) return order > o.order;
    if (z != o.z) return z < o.z;
    if (canvasIndex != o.canvasIndex) return canvasIndex > o.canvasIndex;
    return index > o.index;
  }
};

struct Ray {
  Vec2 point;
  Hit best;
  uint32_t counter = 0;

  void visit(SceneObject& o, const Canvas* canvas, uint32_t canvasIndex, float canvasZ) {
    if (!o.activeInHierarchy()) return;
    uint32_t mine = counter++;
    if (!canvas)
      if (auto* c = o.getComponent<Canvas>(); c && c->isActiveAndEnabled()) {
        canvas = c;
        canvasIndex = mine;
        canvasZ = o.position().z;
      }
    if (canvas)
      for (auto* g : o.getComponents<Graphic>()) {
        if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
        const RectTransform* rt = g->rectTransformIfAny();
        if (!rt || !rt->containsWorldPoint(point)) continue;
        Hit h{g, canvas->sortingOrder, canvasZ, canvasIndex, mine};
        if (h.over(best)) best = h;
      }
    for (size_t i = 0; i < o.childCount(); ++i) visit(*o.child(i), canvas, canvasIndex, canvasZ);
  }
};

void fitCanvases(World& world) {
  auto fit = [](SceneObject& root) {
    for (auto* c : root.getComponentsInChildren<Canvas>())
      if (c->isActiveAndEnabled()) c->fitToCamera();
  };
  for (const auto& r : world.keptRoots()) fit(*r);
  for (const auto& r : world.sceneRoots()) fit(*r);
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world), input_(world.service<Input>()) {
  world.service<Camera>();
  world.addPhaseHook(Phase::Input, [this] { dispatch(); });
}

bool EventSystem::invoke(const ClickBinding& b) {
  std::string what = b.componentType + "." + b.method;
  if (!b.target) {
    log("click " + what + " not run: its target is gone");
    return false;
  }
  if (!invoker_) {
    log("click " + what + " not run: no component registry");
    return false;
  }
  if (!invoker_(b)) {
    log("click " + what + " not run: no such method on " + b.target->name());
    return false;
  }
  return true;
}

Graphic* EventSystem::raycast(Vec2 screen) const {
  Ray ray{world_.service<Camera>().screenToWorld(screen), {}, 0};
  for (const auto& r : world_.keptRoots()) ray.visit(*r, nullptr, 0, 0.f);
  for (const auto& r : world_.sceneRoots()) ray.visit(*r, nullptr, 0, 0.f);
  return ray.best.graphic;
}

SceneObject* EventSystem::pressedObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() || !it->second.down ? nullptr : it->second.pressed.get();
}

void EventSystem::dispatch() {
  // Screen-space canvases follow the camera every frame, as their hit tests and drawing need.
  fitCanvases(world_);
  if (input_.frameEvents().empty()) return;
  // A copy: a handler may feed the input meanwhile.
  auto events = input_.frameEvents();
  for (const auto& e : events) {
    if (!enabled) break;
    handle(e);
  }
}

void EventSystem::updateHover(PointerState& state, SceneObject* over,
                              const PointerEventData& data) {
  std::vector<Ref<SceneObject>> chain;
  for (SceneObject* o = over; o; o = o->parent()) chain.emplace_back(o);
  auto contains = [](const std::vector<Ref<SceneObject>>& list, const Ref<SceneObject>& r) {
    return std::find(list.begin(), list.end(), r) != list.end();
  };
  auto old = state.hovered;
  state.hovered = chain;
  // Left first (deepest first), then entered (deepest first).
  for (auto& o : old)
    if (o && !contains(chain, o))
      each<PointerHandler>(o.get(), [&](PointerHandler& h) { h.onPointerExit(data); });
  for (auto& o : chain)
    if (o && !contains(old, o))
      each<PointerHandler>(o.get(), [&](PointerHandler& h) { h.onPointerEnter(data); });
}

void EventSystem::handle(const PointerEvent& e) {
  PointerEventData data{e.id, e.screen};
  PointerState& state = pointers_[e.id];
  Graphic* hit = raycast(e.screen);
  SceneObject* over = hit ? &hit->object() : nullptr;
  switch (e.phase) {
    case PointerPhase::Down: {
      state.down = true;
      updateHover(state, over, data);
      SceneObject* pressed = handlerObject<PointerHandler>(over);
      state.pressed = pressed;
      state.clickTarget = handlerObject<ClickHandler>(over);
      each<PointerHandler>(pressed, [&](PointerHandler& h) { h.onPointerDown(data); });
      break;
    }
    case PointerPhase::Move:
      if (state.down) updateHover(state, over, data);
      break;
    case PointerPhase::Up: {
      Ref<SceneObject> pressed = state.pressed, clickTarget = state.clickTarget;
      each<PointerHandler>(pressed.get(), [&](PointerHandler& h) { h.onPointerUp(data); });
      // Released over the object that took the press: a click.
      SceneObject* clickAt = handlerObject<ClickHandler>(over);
      if (clickTarget && clickAt == clickTarget.get())
        each<ClickHandler>(clickTarget.get(), [&](ClickHandler& h) { h.onPointerClick(data); });
      PointerState& now = pointers_[e.id];  // handlers may have touched the map
      auto hovered = now.hovered;
      now = {};
      for (auto& o : hovered)
        if (o) each<PointerHandler>(o.get(), [&](PointerHandler& h) { h.onPointerExit(data); });
      break;
    }
  }
}

}  // namespace engine::ui
