/*
 * Runs a tree of objects and their components: World owns the roots, steps the frame phases in a
 * fixed order and delivers the create, enable, update and destroy calls. Activation goes through
 * SceneObject::setActive, which creates components and queues them in pendingListed_; mergePending
 * folds that queue into the sorted listed_, which the fixed, update and late phases walk.
 * Destroying detaches an object, cuts its refs and runs its last calls, but parks the memory in
 * graveyard_ until endOfFrame. That delay is what lets calls destroy objects, their own included,
 * while a phase still holds raw pointers to them.
 */
#include "engine/scene/world.h"

#include <algorithm>

#include "engine/log/log.h"

namespace engine {
namespace {
World* g_current = nullptr;

// Pre-order list of a subtree (the walk itself may change the tree, so it works on a copy).
void collect(SceneObject* o, std::vector<SceneObject*>& out) {
  out.push_back(o);
  for (const auto& c : o->children()) collect(c.get(), out);
}
}  // namespace

World::World() : previous_(g_current) { g_current = this; }

World::~World() {
  tearingDown_ = true;
  pendingScene_.clear();
  while (!sceneRoots_.empty()) destroy(sceneRoots_.back().get());
  while (!keptRoots_.empty()) destroy(keptRoots_.back().get());
  // These hold raw pointers to components that the graveyard owns, so they are emptied before it.
  listed_.clear();
  pendingListed_.clear();
  graveyard_.clear();
  // Services last, newest first: objects' destroy calls may still have used them.
  while (!services_.empty()) services_.pop_back();
  if (g_current == this) g_current = previous_;
}

World& World::current() {
  if (!g_current) {
    static World* fallback = new World();  // a tool that never made one
    return *fallback;
  }
  return *g_current;
}

bool World::exists() { return g_current != nullptr; }

// --- objects ------------------------------------------------------------------------------

std::unique_ptr<SceneObject> World::makeDetached(std::string name) {
  return std::make_unique<SceneObject>(*this, std::move(name));
}

SceneObject* World::createObject(std::string name, SceneObject* parent, bool active) {
  auto owned = makeDetached(std::move(name));
  owned->activeSelf_ = active;
  return attach(std::move(owned), parent);
}

SceneObject* World::attach(std::unique_ptr<SceneObject> owned, SceneObject* parent) {
  if (!owned) return nullptr;
  // A dead parent sits in the graveyard and would take the new child with it, so the object
  // becomes a scene root instead.
  if (parent && parent->dead_) parent = nullptr;
  SceneObject* o = owned.get();
  o->parent_ = parent;
  o->attached_ = true;
  o->kept_ = false;
  if (parent) {
    parent->children_.push_back(std::move(owned));
  } else {
    sceneRoots_.push_back(std::move(owned));
  }
  // detach leaves activeInHierarchy_ as it was, so comparing it with the new place shows which
  // calls are due. A move between two active parents matches neither branch and runs nothing.
  bool shouldBeActive = o->activeSelf_ && (!parent || parent->activeInHierarchy_);
  if (shouldBeActive && !o->activeInHierarchy_) {
    // Becoming active under an active parent runs the create and enable calls now.
    o->activeSelf_ = false;
    o->setActive(true);
  } else if (!shouldBeActive && o->activeInHierarchy_) {
    bool self = o->activeSelf_;
    o->setActive(false);
    // setActive(false) also cleared the object's own flag. Restoring it lets the object wake up
    // when its new parent is activated, as gather follows only children with activeSelf_ set.
    o->activeSelf_ = self;
  }
  return o;
}

// Finds the owning list by parent_ and kept_, so both are cleared only after the search. Returns
// null if the object is in no list, as with one fresh from makeDetached.
std::unique_ptr<SceneObject> World::detach(SceneObject* o) {
  auto take = [o](std::vector<std::unique_ptr<SceneObject>>& list) -> std::unique_ptr<SceneObject> {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->get() == o) {
        auto owned = std::move(*it);
        list.erase(it);
        return owned;
      }
    }
    return nullptr;
  };
  std::unique_ptr<SceneObject> owned;
  if (o->parent_) {
    owned = take(o->parent_->children_);
  } else {
    owned = take(o->kept_ ? keptRoots_ : sceneRoots_);
  }
  o->parent_ = nullptr;
  o->attached_ = false;
  o->kept_ = false;
  return owned;
}

// Stores the object's own flag, then works out whether its effective state changed; calls run only
// if it did. Under an inactive parent only the flag is stored, to take effect later.
void SceneObject::setActive(bool active) {
  if (dead_) return;
  bool wasActive = activeInHierarchy_;
  activeSelf_ = active;
  // A root counts as having an active parent only while it is attached, so nothing runs in an
  // object still being built apart.
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : attached_;
  bool nowActive = active && parentActive;
  if (nowActive == wasActive) return;

  std::vector<SceneObject*> subtree;
  // Only the objects whose state changes: those active by themselves below active ones.
  auto gather = [&](auto&& self, SceneObject* o) -> void {
    subtree.push_back(o);
    for (const auto& c : o->children_)
      if (c->activeSelf_) self(self, c.get());
  };
  gather(gather, this);
  if (nowActive) {
    // Flags go first for the whole subtree, so a create call on the parent already finds its
    // children active.
    for (auto* o : subtree) o->activeInHierarchy_ = true;
    for (auto* o : subtree) {
      if (o->dead_ || !o->activeInHierarchy_) continue;
      // Indexed, with the size read again each turn, because a call may add components to this
      // object and move the vector's storage.
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->dead_) continue;
        if (!c->created_) {
          // Set before the call, so that a nested activation from inside onCreate does not create
          // it twice.
          c->created_ = true;
          c->onCreate();
          if (c->dead_) continue;
          world_->componentAttached(*c);
        }
        if (o->dead_ || !o->activeInHierarchy_) break;
        // enabledCalled_ pairs the calls: onDisable follows only an onEnable that really ran, and
        // once for each.
        if (c->enabled_ && !c->enabledCalled_ && !c->dead_) {
          c->enabledCalled_ = true;
          c->onEnable();
        }
        if (o->dead_ || !o->activeInHierarchy_) break;
      }
    }
  } else {
    for (auto* o : subtree) o->activeInHierarchy_ = false;
    for (auto* o : subtree) {
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->enabledCalled_) {
          c->enabledCalled_ = false;
          c->onDisable();
        }
        // Outside the enabledCalled_ test, so tasks of a disabled component end here too.
        if (c->runningTaskCount > 0) world_->componentStopped(*c);
      }
    }
  }
}

void World::destroy(SceneObject* object) {
  if (!object || object->dead_) return;
  auto owned = detach(object);
  if (!owned) return;
  destroyTree(std::move(owned));
}

// Works in three passes over the subtree: mark all dead and cut the refs, then all disable calls,
// then all destroy calls. For a parent p with child c that gives p:disable, c:disable, p:destroy,
// c:destroy.
void World::destroyTree(std::unique_ptr<SceneObject> owned) {
  std::vector<SceneObject*> subtree;
  collect(owned.get(), subtree);
  for (auto* o : subtree) {
    o->dead_ = true;
    o->activeInHierarchy_ = false;
    o->invalidateRefs();
    for (auto& c : o->components_) c->invalidateRefs();
  }
  graveyard_.push_back(std::move(owned));
  for (auto* o : subtree) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->onDisable();
      }
    }
  }
  for (auto* o : subtree) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // Already destroyed on its own earlier this frame; it stays in components_ until endOfFrame
      // and must not get a second destroy call.
      if (c->dead_) continue;
      c->dead_ = true;
      if (c->listed_) ++deadListed_;
      if (c->runningTaskCount > 0) componentStopped(*c);
      if (c->created_) c->onDestroy();
    }
    for (auto& hook : destroyedHooks_) hook(*o);
  }
}

void World::destroy(Component* c) {
  if (!c || c->dead_) return;
  c->invalidateRefs();
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->onDisable();
  }
  c->dead_ = true;
  if (c->listed_) ++deadListed_;
  if (c->runningTaskCount > 0) componentStopped(*c);
  if (c->created_) c->onDestroy();
  noteDeadComponent(c->object());
}

void World::noteDeadComponent(SceneObject& o) {
  if (!o.hasDeadComponents_) {
    o.hasDeadComponents_ = true;
    // Held as a Ref because the object itself may be destroyed before the frame ends; the flag
    // keeps it to one entry.
    withDeadComponents_.push_back(Ref<SceneObject>(&o));
  }
}

void World::keepAcrossLoads(SceneObject* object) {
  if (!object || object->dead_) return;
  SceneObject* root = object->root();
  if (root->kept_) return;
  if (root != object) {
    log("only a root can be kept across loads; moving " + object->name() + " to the root");
    object->setParent(nullptr, true);
    root = object;
  }
  auto owned = detach(root);
  root->kept_ = true;
  root->attached_ = true;
  keptRoots_.push_back(std::move(owned));
}

bool World::isKept(const SceneObject* object) const {
  if (!object) return false;
  const SceneObject* o = object;
  while (o->parent()) o = o->parent();
  return o->kept_;
}

void World::forEachObject(const std::function<void(SceneObject&)>& fn) const {
  auto walk = [&](auto&& self, SceneObject& o) -> void {
    fn(o);
    for (size_t i = 0; i < o.childCount(); ++i) self(self, *o.child(i));
  };
  for (const auto& r : keptRoots_) walk(walk, *r);
  for (const auto& r : sceneRoots_) walk(walk, *r);
}

SceneObject* World::findObject(std::string_view name) const {
  SceneObject* found = nullptr;
  auto walk = [&](auto&& self, SceneObject& o) -> bool {
    if (!o.activeInHierarchy()) return false;
    if (o.name() == name) {
      found = &o;
      return true;
    }
    for (size_t i = 0; i < o.childCount(); ++i)
      if (self(self, *o.child(i))) return true;
    return false;
  };
  for (const auto& r : keptRoots_)
    if (walk(walk, *r)) return found;
  for (const auto& r : sceneRoots_)
    if (walk(walk, *r)) return found;
  return nullptr;
}

SceneObject* World::findPath(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
  for (const auto* list : {&keptRoots_, &sceneRoots_}) {
    for (const auto& r : *list) {
      // With several roots of one name, a miss below the first goes on to the next. For "root/a/b"
      // the root name is root, and a/b is left to find below it.
      if (r->name() != rootName) continue;
      if (rest.empty()) return r.get();
      if (auto* o = r->find(rest)) return o;
    }
  }
  return nullptr;
}

// --- scenes -------------------------------------------------------------------------------

void World::registerScene(std::string name, SceneBuilder build) {
  scenes_[std::move(name)] = std::move(build);
}

bool World::hasScene(const std::string& name) const {
  return scenes_.count(name) > 0 || (sceneResolver_ && sceneResolver_(name));
}

void World::loadScene(std::string name) { pendingScene_ = std::move(name); }

void World::destroyAllSceneRoots() {
  while (!sceneRoots_.empty()) destroy(sceneRoots_.back().get());
}

void World::applyPendingScene() {
  if (pendingScene_.empty()) return;
  // Taken out before anything runs, so a loadScene from a destroy call or the builder waits for
  // the next frame instead of being lost.
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  SceneBuilder build;
  if (auto it = scenes_.find(name); it != scenes_.end()) {
    build = it->second;
  } else if (sceneResolver_) {
    build = sceneResolver_(name);
  }
  // Checked before the old scene is torn down, so an unknown name leaves the present scene
  // running.
  if (!build) {
    log("no scene named " + name);
    return;
  }
  // The old scene goes in creation order, as the platform unloads it.
  while (!sceneRoots_.empty()) destroy(sceneRoots_.front().get());
  sceneName_ = name;
  build(*this);
  trace_.add("scene", {{"name", name}});
}

// --- the frame ----------------------------------------------------------------------------

void World::addPhaseHook(Phase phase, Hook hook) {
  phaseHooks_[static_cast<int>(phase)].push_back(std::move(hook));
}
void World::addFixedStepHook(Hook hook) { fixedStepHooks_.push_back(std::move(hook)); }
void World::addObjectDestroyedHook(std::function<void(SceneObject&)> hook) {
  destroyedHooks_.push_back(std::move(hook));
}
void World::addComponentStoppedHook(std::function<void(Component&)> hook) {
  stoppedHooks_.push_back(std::move(hook));
}

void World::componentAttached(Component& c) {
  if (c.listed_ || c.dead_) return;
  c.listed_ = true;
  // Queued rather than inserted, since a phase may be walking listed_ by index right now.
  pendingListed_.push_back(&c);
}

void World::componentStopped(Component& c) {
  for (auto& hook : stoppedHooks_) hook(c);
}

void World::runHooks(Phase p) {
  auto& hooks = phaseHooks_[static_cast<int>(p)];
  for (size_t i = 0; i < hooks.size(); ++i) hooks[i]();
}

// Sorts the new components by (order, sequence) and merges them in. With (0, 1), (10, 2) listed
// and (-5, 3), (0, 4) pending, the result is (-5, 3), (0, 1), (0, 4), (10, 2).
void World::mergePending() {
  if (pendingListed_.empty()) return;
  auto key = [](const Component* c) { return std::make_pair(c->order_, c->sequence_); };
  std::sort(pendingListed_.begin(), pendingListed_.end(),
            [&](auto* a, auto* b) { return key(a) < key(b); });
  size_t middle = listed_.size();
  listed_.insert(listed_.end(), pendingListed_.begin(), pendingListed_.end());
  pendingListed_.clear();
  std::inplace_merge(listed_.begin(), listed_.begin() + static_cast<std::ptrdiff_t>(middle),
                     listed_.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
}

void World::runFixedSteps() {
  fixedAccumulator_ += time_.scaledStep(time_.unscaledDeltaTime());
  int steps = 0;
  // With 8 steps owed and a cap of 5, five run and the remaining three are dropped below; with 5.4
  // owed, the 0.4 is carried into the next frame.
  while (reached(fixedAccumulator_, kFixedStepSeconds) && steps < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ -= kFixedStepSeconds;
    ++steps;
    mergePending();
    time_.setInFixedStep(true);
    size_t n = listed_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = listed_[i];
      if (!c->dead_ && c->started_ && c->enabledCalled_) c->onFixedUpdate();
    }
    for (size_t i = 0; i < fixedStepHooks_.size(); ++i) fixedStepHooks_[i]();
    time_.setInFixedStep(false);
  }
  // Time owed beyond the cap is dropped rather than replayed in a burst later.
  if (steps == kMaxFixedStepsPerFrame && fixedAccumulator_ > kFixedStepSeconds)
    fixedAccumulator_ = 0.0;
  if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;
}

void World::runUpdatePhase() {
  mergePending();
  size_t n = listed_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = listed_[i];
    if (!c->dead_ && !c->started_ && c->enabledCalled_) {
      c->started_ = true;
      c->onStart();
    }
  }
  // A second loop, so every due start call comes before the first update. A component enabled
  // during the start loop after its turn had passed waits for the next frame.
  for (size_t i = 0; i < n; ++i) {
    Component* c = listed_[i];
    if (!c->dead_ && c->started_ && c->enabledCalled_) c->onUpdate();
  }
}

void World::runLatePhase() {
  // Takes in components created since the update phase began, but they have no start yet and are
  // skipped until the next frame.
  mergePending();
  size_t n = listed_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = listed_[i];
    if (!c->dead_ && c->started_ && c->enabledCalled_) c->onLateUpdate();
  }
}

void World::endOfFrame() {
  if (deadListed_ > 0) {
    // Pointers must leave both lists before the memory behind them is freed further down.
    std::erase_if(listed_, [](Component* c) { return c->dead_; });
    std::erase_if(pendingListed_, [](Component* c) { return c->dead_; });
    deadListed_ = 0;
  }
  for (auto& ref : withDeadComponents_) {
    SceneObject* o = ref.get();
    if (!o) continue;  // the whole object went; the graveyard frees it
    std::erase_if(o->components_, [](const auto& c) { return c->dead_; });
    o->hasDeadComponents_ = false;
  }
  withDeadComponents_.clear();
  // Objects that died with dead components still listed are freed with the graveyard.
  graveyard_.clear();
}

void World::frame(double unscaledDt) {
  time_.beginFrame(unscaledDt);
  trace_.setNow(time_.time(), time_.frameCount());

  phase_ = Phase::Begin;
  applyPendingScene();
  runHooks(Phase::Begin);

  phase_ = Phase::Input;
  runHooks(Phase::Input);

  phase_ = Phase::Fixed;
  runFixedSteps();
  runHooks(Phase::Fixed);

  phase_ = Phase::Update;
  runUpdatePhase();
  runHooks(Phase::Update);

  phase_ = Phase::Tasks;
  runHooks(Phase::Tasks);

  phase_ = Phase::Tweens;
  runHooks(Phase::Tweens);

  phase_ = Phase::Animation;
  runHooks(Phase::Animation);

  phase_ = Phase::Late;
  runLatePhase();
  runHooks(Phase::Late);

  phase_ = Phase::EndOfFrame;
  runHooks(Phase::EndOfFrame);
  endOfFrame();

  phase_ = Phase::Render;
  runHooks(Phase::Render);
  phase_ = Phase::Begin;
}

// --- process statics ----------------------------------------------------------------------

namespace {
// A static inside a function exists from its first use, so code can register a reset during static
// initialisation in any order.
std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> list;
  return list;
}
}  // namespace

void AppContext::onReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }
void AppContext::resetAll() {
  for (auto& r : resets()) r();
}

}  // namespace engine
