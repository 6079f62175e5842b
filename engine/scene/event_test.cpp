/*
 * Pins down what Event promises when listeners change the event while it is being raised.
 * Listeners may add or remove others, outlive their owner's destruction or destroy the event
 * itself, and each test records which calls still happen.
 */
#include "engine/event/event.h"

#include <gtest/gtest.h>

#include "engine/scene/world.h"

namespace engine {
namespace {

class Listener : public Component {
 public:
  void onEvent(int v) { seen.push_back(v); }
  std::vector<int> seen;
};

TEST(Event, RaisesInAddOrderOverASnapshot) {
  Event<int> e;
  std::vector<std::string> order;
  int second = 0;
  e.add([&](int) { order.push_back("first"); });
  second = e.add([&](int) {
    order.push_back("second");
    e.add([&](int) { order.push_back("added"); });  // runs from the next raise
  });
  e.add([&](int) { order.push_back("third"); });
  e.raise(1);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
  // Only the middle listener goes; the one added during the first raise now runs, after the older
  // ones.
  e.remove(second);
  order.clear();
  e.raise(2);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "third", "added"}));
}

TEST(Event, ListenerRemovingItselfAndOneNotYetReached) {
  Event<> e;
  int a = 0, b = 0;
  int idB = 0;
  int idA = e.add([&] {
    ++a;
    e.remove(idA);
    e.remove(idB);
  });
  // The first listener captures idB by reference, so it sees the id assigned here and removes this
  // listener before its turn in the same raise.
  idB = e.add([&] { ++b; });
  e.raise();
  e.raise();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
}

TEST(Event, MethodsByIdentityAndDeadOwnersAreDropped) {
  World world;
  auto* o = world.createObject("o");
  auto* l = o->addComponent<Listener>();
  Event<int> e;
  e.add(l, &Listener::onEvent);
  e.add(l, &Listener::onEvent);  // added twice runs twice
  e.raise(1);
  // Removes one of the two registrations, so the value 2 is seen once.
  e.remove(l, &Listener::onEvent);
  e.raise(2);
  EXPECT_EQ(l->seen, (std::vector<int>{1, 1, 2}));
  world.destroy(o);
  e.raise(3);  // the owner is dead: skipped, not called on freed memory
  EXPECT_EQ(e.listenerCount(), 0u);
}

TEST(Event, SurvivesItsEmitterBeingDestroyedByAListener) {
  auto emitter = std::make_unique<Event<bool>>();
  int after = 0;
  emitter->add([&](bool) { emitter.reset(); });
  emitter->add([&](bool) { ++after; });
  emitter->raise(true);
  EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace engine
