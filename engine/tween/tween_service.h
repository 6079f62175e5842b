#pragma once
// TweenService: the world's tweens. It owns every top-level tween, updates them in the frame's
// tween phase (a tween made meanwhile is first updated in the next tween phase, with that
// frame's whole time step), and finds them by int id, string id or target for the calls that
// kill, complete, pause, play and restart them. It kills a tween silently at the destroy call
// of its target or owner, or of the target of any tween inside it.
//
// Callbacks may make, kill, pause or restart tweens and destroy objects at any point: memory of
// dead tweens is freed only between updates, never under a running callback.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/scene/world.h"
#include "engine/tween/tween.h"

namespace engine {

// Which top-level tweens a call acts on: those with an int id, with a string id, of a target
// object, or all of them.
class TweenSelector {
 public:
  // Each converts by itself, so calls read killTweens(kArrowJump), killTweens("bb3"),
  // killTweens(object).
  TweenSelector(int id) : kind_(Kind::IntId), intId_(id) {}
  template <EnumId E>
  TweenSelector(E id) : TweenSelector(static_cast<int>(id)) {}
  TweenSelector(const char* id) : kind_(Kind::StringId), text_(id ? id : "") {}
  TweenSelector(std::string_view id) : kind_(Kind::StringId), text_(id) {}
  TweenSelector(const std::string& id) : kind_(Kind::StringId), text_(id) {}
  TweenSelector(const SceneObject* target) : kind_(Kind::Target), target_(target) {}
  static TweenSelector all() { return TweenSelector(); }

  bool matches(const Tween& tween) const;

 private:
  friend class TweenService;
  enum class Kind { All, IntId, StringId, Target };
  TweenSelector() = default;
  Kind kind_ = Kind::All;
  int intId_ = 0;
  std::string_view text_;
  const SceneObject* target_ = nullptr;
};

class TweenService : public Service {
 public:
  explicit TweenService(World& world);
  ~TweenService() override;

  World& world() { return world_; }

  // The ease of every tween that names none (not of sequences, which stay Linear).
  Ease defaultEase() const { return defaultEase_; }
  void setDefaultEase(Ease ease) { defaultEase_ = ease; }

  // Takes a new tween; it plays from the next tween phase.
  Tween& add(std::unique_ptr<Tween> tween);
  // What the calls of tweens.h return for bad input (a missing or destroyed object): a tween
  // that is already dead, on which every call does nothing.
  Tween& deadTween() { return *deadTween_; }

  // --- by selector; each answers how many top-level tweens it acted on -------------------
  int kill(const TweenSelector& which, bool complete = false);
  // Every tween, those of kept objects too. Traced as "tweens_killed".
  int killAll(bool complete = false);
  int complete(const TweenSelector& which);
  int pause(const TweenSelector& which);
  int play(const TweenSelector& which);
  int restart(const TweenSelector& which);
  bool isRunning(const TweenSelector& which) const;
  // Alive top-level tweens, in creation order.
  std::vector<Ref<Tween>> list(const TweenSelector& which) const;
  Ref<Tween> first(const TweenSelector& which) const;
  int count() const;  // alive top-level tweens

  // --- one tween (what Tween's own control calls use) ---------------------------------------
  void kill(Tween& tween, bool complete);
  void complete(Tween& tween);
  void pause(Tween& tween);
  void play(Tween& tween);
  void restart(Tween& tween);

  // The tween phase.
  void update();

 private:
  friend class Tween;
  friend class Tweener;
  friend class Sequence;

  class Busy;

  // Set-up calls of Tween that the indexes must follow.
  void setIntId(Tween& tween, int id);
  void setStringId(Tween& tween, std::string id);
  void bind(Tween& tween, bool asOwner, SceneObject* object);
  // A sequence takes a new tween out of the top-level list; null when it cannot.
  std::unique_ptr<Tween> takeForNesting(Tween& tween);
  // Reached its end: gone, then its completion callback.
  void finish(Tween& tween);
  // Gone at once, silently: refs read none, ids and watches released.
  void retire(Tween& tween);
  void retireTree(Tween& tween);
  bool treeAlive(const Tween& tween) const;
  void unindex(Tween& tween);
  void watch(uint32_t slot);
  void unwatch(uint32_t slot);
  void objectDestroyed(SceneObject& object);
  template <class Fn>
  void forEachTop(Fn&& fn) const;
  std::vector<Tween*> select(const TweenSelector& which) const;
  void sweep();
  void sweepIfWorthIt();

  World& world_;
  std::vector<std::unique_ptr<Tween>> active_;
  std::vector<std::unique_ptr<Tween>> pending_;  // made since the last update began
  std::unordered_map<int, std::vector<Tween*>> byIntId_;
  std::unordered_map<std::string, std::vector<Tween*>> byStringId_;
  std::vector<uint32_t> watched_;  // per scene-object slot: live tweens bound to it
  std::unique_ptr<Tween> deadTween_;
  Ease defaultEase_ = Ease::Linear;
  size_t deadCount_ = 0;
  int busy_ = 0;
  uint64_t nextSerial_ = 1;
};

}  // namespace engine
