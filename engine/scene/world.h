#pragma once
// World: the running system. It owns the scene roots and the objects kept across scene
// loads, runs the frame in its fixed order, and holds the engine services (tweens, physics,
// audio, ...) that modules register on first use.
//
// One frame, in this order (the games rely on it):
//   0 Begin      pending scene switch; host messages; HTTP and content results
//   1 Input      the touch state and back key of this frame; UI pointer events
//   2 Fixed      the fixed steps the scaled time owes (at most 5): fixed-step calls, then the
//                fixed-step hooks (physics step and contacts)
//   3 Update     first-frame calls of components enabled since the last frame, then per-frame
//   4 Tasks      tasks whose wait is over
//   5 Tweens
//   6 Animation  skeleton states and frame animators (completion events fire here)
//   7 Late       late per-frame calls (the games' touch pumps run here)
//   8 EndOfFrame end-of-frame waits; memory of destroyed objects freed
//   9 Render
// Every phase runs at time scale 0 too; scaled time simply does not advance then.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/log/trace.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/time/random.h"
#include "engine/time/time.h"

namespace engine {

enum class Phase { Begin, Input, Fixed, Update, Tasks, Tweens, Animation, Late, EndOfFrame, Render };
constexpr int kPhaseCount = 10;

// An engine service: one per world, made on first use, destroyed after the scene.
class Service {
 public:
  virtual ~Service() = default;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of the running program (the newest alive).
  static World& current();
  static bool exists();

  // --- objects --------------------------------------------------------------------------
  // A new object under `parent`, or a root of the current scene.
  SceneObject* createObject(std::string name, SceneObject* parent = nullptr, bool active = true);
  // An object built apart (not yet in the scene: nothing of it runs) that `attach` places.
  std::unique_ptr<SceneObject> makeDetached(std::string name);
  SceneObject* attach(std::unique_ptr<SceneObject> object, SceneObject* parent);
  // At the call: the subtree leaves the tree, every Ref to it reads none, then its disable and
  // destroy calls run. Its memory goes at the end of the frame. A second destroy does nothing.
  void destroy(SceneObject* object);
  void destroy(Component* component);
  void keepAcrossLoads(SceneObject* object);
  bool isKept(const SceneObject* object) const;

  const std::vector<std::unique_ptr<SceneObject>>& sceneRoots() const { return sceneRoots_; }
  const std::vector<std::unique_ptr<SceneObject>>& keptRoots() const { return keptRoots_; }
  // First active object of that name: kept objects, then the scene, depth-first.
  SceneObject* findObject(std::string_view name) const;
  // "root/child/grandchild" from a scene root or a kept root (inactive objects included).
  SceneObject* findPath(std::string_view path) const;
  template <class T>
  T* findFirstOfType() const {
    T* found = nullptr;
    forEachObject([&](SceneObject& o) {
      if (found || !o.activeInHierarchy()) return;
      found = o.getComponent<T>();
    });
    return found;
  }
  // Depth-first over every live object: kept roots first, then the scene.
  void forEachObject(const std::function<void(SceneObject&)>& fn) const;

  // --- scenes ---------------------------------------------------------------------------
  using SceneBuilder = std::function<void(World&)>;
  void registerScene(std::string name, SceneBuilder build);
  // Asked when a scene name is not registered (the content module serves scenes from content).
  void setSceneResolver(std::function<SceneBuilder(const std::string&)> resolver) {
    sceneResolver_ = std::move(resolver);
  }
  bool hasScene(const std::string& name) const;
  // Returns at once; the switch happens at the start of the next frame. A later request wins.
  void loadScene(std::string name);
  const std::string& sceneName() const { return sceneName_; }
  bool sceneLoadPending() const { return !pendingScene_.empty(); }

  // --- the frame ------------------------------------------------------------------------
  void frame(double unscaledDt = kFrameSeconds);
  Phase phase() const { return phase_; }
  using Hook = std::function<void()>;
  // Service hooks run in a phase in the order added, after the phase's component calls
  // (Begin and Input: before them; there are none).
  void addPhaseHook(Phase phase, Hook hook);
  // Runs once per fixed step, after the fixed-step calls (the physics step and contacts).
  void addFixedStepHook(Hook hook);
  // Told of every object and component at its destroy call, and of every component whose
  // tasks must end (object deactivated or component destroyed).
  void addObjectDestroyedHook(std::function<void(SceneObject&)> hook);
  void addComponentStoppedHook(std::function<void(Component&)> hook);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Trace& trace() { return trace_; }

  template <class T>
  T& service() {
    auto key = std::type_index(typeid(T));
    auto it = serviceIndex_.find(key);
    if (it != serviceIndex_.end()) return static_cast<T&>(*services_[it->second]);
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    serviceIndex_.emplace(key, services_.size());
    services_.push_back(std::move(owned));
    return ref;
  }
  template <class T>
  T* findService() {
    auto it = serviceIndex_.find(std::type_index(typeid(T)));
    return it == serviceIndex_.end() ? nullptr : static_cast<T*>(services_[it->second].get());
  }

  // Called by SceneObject and Component.
  void componentAttached(Component& c);
  void componentStopped(Component& c);
  uint64_t nextSequence() { return ++sequence_; }
  void noteDeadComponent(SceneObject& o);
  // Takes an object out of the tree (nothing runs); attach puts it back.
  std::unique_ptr<SceneObject> detach(SceneObject* object);

 private:
  void applyPendingScene();
  void destroyAllSceneRoots();
  void mergePending();
  void runFixedSteps();
  void runUpdatePhase();
  void runLatePhase();
  void endOfFrame();
  void runHooks(Phase p);
  void destroyTree(std::unique_ptr<SceneObject> owned);

  Trace trace_;
  Time time_;
  Random random_;
  Phase phase_ = Phase::Begin;

  std::vector<std::unique_ptr<SceneObject>> sceneRoots_;
  std::vector<std::unique_ptr<SceneObject>> keptRoots_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::vector<Ref<SceneObject>> withDeadComponents_;

  // Components with per-frame calls, by (execution order, creation order).
  std::vector<Component*> listed_;
  std::vector<Component*> pendingListed_;
  size_t deadListed_ = 0;

  std::map<std::string, SceneBuilder> scenes_;
  std::function<SceneBuilder(const std::string&)> sceneResolver_;
  std::string pendingScene_;
  std::string sceneName_;

  std::vector<Hook> phaseHooks_[kPhaseCount];
  std::vector<Hook> fixedStepHooks_;
  std::vector<std::function<void(SceneObject&)>> destroyedHooks_;
  std::vector<std::function<void(Component&)>> stoppedHooks_;

  std::map<std::type_index, size_t> serviceIndex_;
  std::vector<std::unique_ptr<Service>> services_;

  double fixedAccumulator_ = 0.0;
  uint64_t sequence_ = 0;
  bool tearingDown_ = false;
  World* previous_ = nullptr;
};

inline World& world() { return World::current(); }

// Per-process state of the system's classes (statics that survive a scene change) registers
// a reset here; the test harness calls resetAll between tests.
class AppContext {
 public:
  static void onReset(std::function<void()> reset);
  static void resetAll();
};

}  // namespace engine
