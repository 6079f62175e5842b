/*
 * Keeps top-level tweens in two lists: add() puts them in pending_, and update() moves them to
 * active_ and ticks them. Ending has two stages: retire() marks a tween dead and takes it out of
 * the id indexes at once, while sweep() frees it later, when busy_ is zero, so pointers held
 * across a callback stay valid. The indexes list only live top-level tweens, so changes of id,
 * nesting and death must pass through here. Counts in watched_ let a destroyed object with no
 * bound tween skip the search.
 */
#include "engine/tween/tween_service.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tweener.h"

namespace engine {

// Held while callbacks may run: dead tweens are not freed under them.
class TweenService::Busy {
 public:
  // A count, not a flag, because calls nest: complete() called from a callback in update() takes
  // busy_ from 1 to 2 and back to 1, so it cannot sweep and the outer update does.
  explicit Busy(TweenService& s) : s_(s) { ++s_.busy_; }
  ~Busy() { --s_.busy_; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  TweenService& s_;
};

bool TweenSelector::matches(const Tween& t) const {
  switch (kind_) {
    case Kind::All:
      return true;
    case Kind::IntId:
      return t.hasIntId() && t.intId() == intId_;
    case Kind::StringId:
      // An empty text means no id, so a selector with empty text matches nothing instead of every
      // unnamed tween.
      return !t.stringId().empty() && t.stringId() == text_;
    case Kind::Target:
      // The null check keeps a null selector from matching tweens that have no target.
      return target_ && t.target() == target_;
  }
  return false;
}

TweenService::TweenService(World& world) : world_(world) {
  // This one never enters a list or index. It is marked dead by hand, so the dead_ checks in the
  // control calls turn it away.
  auto dead = std::make_unique<Sequence>();
  dead->service_ = this;
  dead->dead_ = true;
  dead->retireRefs();
  deadTween_ = std::move(dead);
  world.addPhaseHook(Phase::Tweens, [this] { update(); });
  world.addObjectDestroyedHook([this](SceneObject& o) { objectDestroyed(o); });
}

TweenService::~TweenService() = default;

Tween& TweenService::add(std::unique_ptr<Tween> owned) {
  Tween& t = *owned;
  t.service_ = this;
  t.serial_ = nextSerial_++;
  // The default is read once, here: a later setDefaultEase() does not change tweens already added.
  if (!t.isSequence()) t.ease_ = EaseCurve(defaultEase_);
  pending_.push_back(std::move(owned));
  return t;
}

// --- the tween phase ------------------------------------------------------------------------

void TweenService::update() {
  {
    // The inner block ends this guard before the sweep below, which would otherwise see busy_
    // above zero and do nothing.
    Busy busy(*this);
    // Tweens made since the last update join now, so they get this frame's whole step.
    if (!pending_.empty()) {
      active_.insert(active_.end(), std::make_move_iterator(pending_.begin()),
                     std::make_move_iterator(pending_.end()));
      pending_.clear();
    }
    const double scaled = std::max(0.0, static_cast<double>(world_.time().deltaTime()));
    const double unscaled = std::max(0.0, static_cast<double>(world_.time().unscaledDeltaTime()));
    // Tweens made by callbacks go to pending_, so this list keeps its length meanwhile.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
      Tween* t = active_[i].get();
      // A callback earlier in this loop can kill a later tween, or move one that has not ticked
      // yet into a sequence, which leaves a null in its place.
      if (!t || t->dead_) continue;
      if (!t->ownBindingsAlive()) {
        retire(*t);
        continue;
      }
      t->tick(t->unscaled_ ? unscaled : scaled);
    }
  }
  if (deadCount_ > 0) sweep();
}

void TweenService::sweep() {
  if (busy_ > 0) return;
  auto gone = [](const std::unique_ptr<Tween>& t) { return !t || t->dead_; };
  std::erase_if(active_, gone);
  std::erase_if(pending_, gone);
  deadCount_ = 0;
}

void TweenService::sweepIfWorthIt() {
  // Keeps single kills from scanning both lists each time: 33 dead among 60 entries are swept (66
  // > 60), 33 among 70 wait for the next update.
  if (busy_ == 0 && deadCount_ > 32 && deadCount_ * 2 > active_.size() + pending_.size()) sweep();
}

// --- life and death -------------------------------------------------------------------------

void TweenService::finish(Tween& t) {
  // Dead first, so the callback cannot kill or complete this tween again. The caller must hold
  // Busy, since the callback lives in the tween's own memory.
  retire(t);
  if (t.hasComplete()) t.run(t.extras_->complete);
}

void TweenService::retire(Tween& t) {
  if (t.dead_) return;
  retireTree(t);
  unindex(t);
  ++deadCount_;
}

// Goes down through nested sequences so that refs and watches of inner tweens are released too.
// Only the top-level tween adds to deadCount_, as inner ones have no place in the lists.
void TweenService::retireTree(Tween& t) {
  t.dead_ = true;
  t.retireRefs();
  unwatch(t.targetSlot_);
  unwatch(t.ownerSlot_);
  if (t.isSequence()) {
    for (auto& e : static_cast<Sequence&>(t).elements_)
      if (e.tween) retireTree(*e.tween);
  }
}

bool TweenService::treeAlive(const Tween& t) const {
  return t.bindingsAlive();
}

void TweenService::objectDestroyed(SceneObject& o) {
  uint32_t slot = o.trackSlot();
  // The count covers targets and owners, nested tweens included, so zero proves that no live tween
  // is bound here.
  if (slot >= watched_.size() || watched_[slot] == 0) return;
  // Every object of the destroyed subtree reads none already, so one pass finds them all.
  auto check = [this](std::vector<std::unique_ptr<Tween>>& list) {
    for (auto& t : list)
      if (t && !t->dead_ && !treeAlive(*t)) retire(*t);
  };
  check(active_);
  check(pending_);
  sweepIfWorthIt();
}

void TweenService::watch(uint32_t slot) {
  if (slot == Tween::kNoSlot) return;
  // At least doubles: from size 8, slot 8 gives 16 and slot 40 gives 41.
  if (slot >= watched_.size()) watched_.resize(std::max<size_t>(slot + 1, watched_.size() * 2));
  ++watched_[slot];
}

void TweenService::unwatch(uint32_t slot) {
  if (slot < watched_.size() && watched_[slot] > 0) --watched_[slot];
}

std::unique_ptr<Tween> TweenService::takeForNesting(Tween& t) {
  if (t.dead_) return nullptr;  // bad input, logged where it was made
  if (t.parent_) {
    log("a tween can be in one sequence only");
    return nullptr;
  }
  if (t.ticked_) {
    log("a tween that has played cannot join a sequence");
    return nullptr;
  }
  std::unique_ptr<Tween> owned;
  for (auto* list : {&pending_, &active_}) {
    // Searches from the back because add() appends there, so a tween just made is found at once.
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
      if (it->get() == &t) {
        // Moving out leaves a null entry. Erasing it would shift the list under update()'s loop.
        owned = std::move(*it);
        ++deadCount_;  // the empty place is swept later
        break;
      }
    }
    if (owned) break;
  }
  if (!owned) return nullptr;
  unindex(t);
  if (auto* tweener = dynamic_cast<Tweener*>(&t)) tweener->revertEarlyApply();
  return owned;
}

// --- ids and bindings -----------------------------------------------------------------------

namespace {
template <class Map, class Key>
void removeFrom(Map& map, const Key& key, const Tween* t) {
  auto it = map.find(key);
  if (it == map.end()) return;
  std::erase(it->second, t);
  if (it->second.empty()) map.erase(it);
}
}  // namespace

void TweenService::unindex(Tween& t) {
  if (t.hasIntId_) removeFrom(byIntId_, t.intId_, &t);
  if (!t.stringId().empty()) removeFrom(byStringId_, t.stringId(), &t);
}

void TweenService::setIntId(Tween& t, int id) {
  // Nested and dead tweens store the id but stay out of the index, so selectors do not find them.
  // The old entry goes before intId_ changes, as it is looked up by the old id.
  bool listed = !t.parent_ && !t.dead_;
  if (listed && t.hasIntId_) removeFrom(byIntId_, t.intId_, &t);
  t.intId_ = id;
  t.hasIntId_ = true;
  if (listed) byIntId_[id].push_back(&t);
}

void TweenService::setStringId(Tween& t, std::string id) {
  bool listed = !t.parent_ && !t.dead_;
  if (listed && !t.stringId().empty()) removeFrom(byStringId_, t.stringId(), &t);
  t.extras().stringId = id;
  if (listed && !id.empty()) byStringId_[std::move(id)].push_back(&t);
}

void TweenService::bind(Tween& t, bool asOwner, SceneObject* object) {
  Ref<SceneObject>& ref = asOwner ? t.owner_ : t.target_;
  uint32_t& slot = asOwner ? t.ownerSlot_ : t.targetSlot_;
  unwatch(slot);
  // Cleared before retire() can run below, which would otherwise release the same watch twice.
  slot = Tween::kNoSlot;
  ref = Ref<SceneObject>(object);
  if (!object) return;
  if (object->destroyed()) {
    // The root dies, not just this tween: one lost binding ends the whole sequence around it.
    retire(t.root());  // bound to an object that is gone: it dies silently
    sweepIfWorthIt();
    return;
  }
  slot = object->trackSlot();
  watch(slot);
}

// --- selection ------------------------------------------------------------------------------

template <class Fn>
void TweenService::forEachTop(Fn&& fn) const {
  // Active before pending is creation order, since update() appends pending_ in order and sweeping
  // keeps order.
  for (const auto* list : {&active_, &pending_})
    for (const auto& t : *list)
      if (t && !t->dead_) fn(*t);
}

std::vector<Tween*> TweenService::select(const TweenSelector& which) const {
  std::vector<Tween*> out;
  auto byCreation = [](const Tween* a, const Tween* b) { return a->serial_ < b->serial_; };
  switch (which.kind_) {
    case TweenSelector::Kind::IntId:
      if (auto it = byIntId_.find(which.intId_); it != byIntId_.end()) out = it->second;
      // The index is in the order ids were set: if the second tween got the id first, it holds
      // second, first until sorted.
      std::sort(out.begin(), out.end(), byCreation);
      return out;
    case TweenSelector::Kind::StringId:
      if (auto it = byStringId_.find(std::string(which.text_)); it != byStringId_.end())
        out = it->second;
      std::sort(out.begin(), out.end(), byCreation);
      return out;
    case TweenSelector::Kind::Target: {
      const SceneObject* target = which.target_;
      if (!target) return out;
      uint32_t slot = target->trackSlot();
      if (slot >= watched_.size() || watched_[slot] == 0) return out;
      break;
    }
    case TweenSelector::Kind::All:
      break;
  }
  forEachTop([&](Tween& t) {
    if (which.matches(t)) out.push_back(&t);
  });
  return out;
}

int TweenService::count() const {
  int n = 0;
  forEachTop([&](Tween&) { ++n; });
  return n;
}

bool TweenService::isRunning(const TweenSelector& which) const {
  return !select(which).empty();
}

std::vector<Ref<Tween>> TweenService::list(const TweenSelector& which) const {
  std::vector<Ref<Tween>> out;
  for (Tween* t : select(which)) out.emplace_back(t);
  return out;
}

Ref<Tween> TweenService::first(const TweenSelector& which) const {
  auto all = select(which);
  return all.empty() ? Ref<Tween>() : Ref<Tween>(all.front());
}

// --- control --------------------------------------------------------------------------------

int TweenService::kill(const TweenSelector& which, bool complete) {
  int n = 0;
  {
    // Keeps the selected pointers valid while completion callbacks run.
    Busy busy(*this);
    for (Tween* t : select(which)) {
      if (t->dead_) continue;  // an earlier completion callback killed it
      complete ? this->complete(*t) : retire(*t);
      ++n;
    }
  }
  sweepIfWorthIt();
  return n;
}

int TweenService::killAll(bool complete) {
  int n = kill(TweenSelector::all(), complete);
  Json fields = {{"count", n}};
  if (complete) fields["complete"] = true;
  world_.trace().add("tweens_killed", std::move(fields));
  return n;
}

int TweenService::complete(const TweenSelector& which) {
  int n = 0;
  {
    Busy busy(*this);
    for (Tween* t : select(which)) {
      if (t->dead_) continue;
      complete(*t);
      ++n;
    }
  }
  sweepIfWorthIt();
  return n;
}

int TweenService::pause(const TweenSelector& which) {
  auto all = select(which);
  for (Tween* t : all) pause(*t);
  return static_cast<int>(all.size());
}

int TweenService::play(const TweenSelector& which) {
  auto all = select(which);
  for (Tween* t : all) play(*t);
  return static_cast<int>(all.size());
}

int TweenService::restart(const TweenSelector& which) {
  auto all = select(which);
  for (Tween* t : all) restart(*t);
  return static_cast<int>(all.size());
}

void TweenService::kill(Tween& t, bool complete) {
  if (t.dead_) return;
  if (complete) {
    this->complete(t);
  } else {
    retire(t);
    sweepIfWorthIt();
  }
}

void TweenService::complete(Tween& t) {
  if (t.dead_) return;
  {
    Busy busy(*this);
    t.applyEnd();
    finish(t);
  }
  sweepIfWorthIt();
}

void TweenService::pause(Tween& t) {
  if (!t.dead_) t.paused_ = true;
}

void TweenService::play(Tween& t) {
  if (!t.dead_) t.paused_ = false;
}

void TweenService::restart(Tween& t) {
  if (t.dead_) return;
  t.applyStart();
  if (t.dead_) return;
  t.loopPos_ = 0;
  t.loopsDone_ = 0;
  t.delayElapsed_ = 0;
  // Without a delay the wait counts as over at once; a delay of 0.5 has to be waited out again.
  t.delayDone_ = t.delay_ <= 0;
  t.paused_ = false;
  t.passPending_ = false;
  ++t.epoch_;
  t.beginPass();
}

}  // namespace engine
