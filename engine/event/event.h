#pragma once
// Event<Args...>: listeners raised synchronously in the order they were added. A raise walks a
// snapshot: listeners added meanwhile run from the next raise, removed ones not yet reached are
// skipped, and listeners whose owner has been destroyed are skipped and dropped. The listener
// list outlives the event while a raise is running, so a listener may destroy the emitter.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/ref.h"

namespace engine {

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  Event() : state_(std::make_shared<State>()) {}
  // Copying an event (a template's field) never copies its listeners.
  Event(const Event&) : Event() {}
  Event& operator=(const Event&) { return *this; }

  // A listener with no owner: it lives until removed.
  int add(Fn fn) { return push(Ref<Tracked>(), std::move(fn), {}); }
  // A listener that dies with its owner.
  int add(Tracked* owner, Fn fn) { return push(Ref<Tracked>(owner), std::move(fn), {}); }
  // A method of its owner: can be removed later by the same owner and method.
  template <class T>
  int add(T* owner, void (T::*method)(Args...)) {
    return push(Ref<Tracked>(owner), [owner, method](Args... a) { (owner->*method)(a...); },
                identityOf(owner, method));
  }

  void remove(int id) {
    for (auto& l : state_->listeners)
      if (l->id == id) l->removed = true;
    compact();
  }
  template <class T>
  void remove(T* owner, void (T::*method)(Args...)) {
    auto key = identityOf(owner, method);
    // Like unsubscribing a method: one registration goes, the most recent first.
    for (auto it = state_->listeners.rbegin(); it != state_->listeners.rend(); ++it) {
      if (!(*it)->removed && (*it)->identity == key) {
        (*it)->removed = true;
        break;
      }
    }
    compact();
  }
  void removeAll() {
    for (auto& l : state_->listeners) l->removed = true;
    state_->listeners.clear();
  }

  size_t listenerCount() const {
    return static_cast<size_t>(std::count_if(state_->listeners.begin(), state_->listeners.end(),
                                             [](const auto& l) { return l->live(); }));
  }

  void raise(Args... args) {
    std::shared_ptr<State> keep = state_;
    auto snapshot = keep->listeners;
    for (auto& l : snapshot) {
      if (!l->live()) {
        l->removed = true;
        continue;
      }
      Fn fn = l->fn;  // the listener may remove itself while running
      fn(args...);
    }
    compactState(*keep);
  }
  void operator()(Args... args) { raise(args...); }

 private:
  struct Identity {
    const void* owner = nullptr;
    unsigned char method[sizeof(void (Tracked::*)()) * 2] = {};
    size_t methodSize = 0;
    bool operator==(const Identity& o) const {
      return owner && owner == o.owner && methodSize == o.methodSize &&
             std::memcmp(method, o.method, methodSize) == 0;
    }
  };
  struct Listener {
    int id = 0;
    Ref<Tracked> owner;
    bool hasOwner = false;
    bool removed = false;
    Fn fn;
    Identity identity;
    bool live() const { return !removed && (!hasOwner || owner.alive()); }
  };
  struct State {
    std::vector<std::shared_ptr<Listener>> listeners;
    int nextId = 1;
  };

  template <class T, class M>
  static Identity identityOf(T* owner, M method) {
    static_assert(sizeof(M) <= sizeof(Identity::method));
    Identity key;
    key.owner = static_cast<const void*>(owner);
    key.methodSize = sizeof(M);
    std::memcpy(key.method, &method, sizeof(M));
    return key;
  }

  int push(Ref<Tracked> owner, Fn fn, Identity identity) {
    auto l = std::make_shared<Listener>();
    l->id = state_->nextId++;
    l->hasOwner = owner.alive();
    l->owner = owner;
    l->fn = std::move(fn);
    l->identity = identity;
    state_->listeners.push_back(std::move(l));
    return state_->listeners.back()->id;
  }

  static void compactState(State& s) {
    std::erase_if(s.listeners, [](const auto& l) { return !l->live(); });
  }
  void compact() { compactState(*state_); }

  std::shared_ptr<State> state_;
};

}  // namespace engine
