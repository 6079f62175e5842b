/*
 * Drives one World per test through object creation, frames, scene loads and destruction, and
 * checks the exact order of the component calls that follow. Recorder components append their tag
 * and call name to the shared g_calls, and take() hands back what has gathered since the last look
 * and empties it. A hook on a Recorder can act from inside a call, which is how the tests reach
 * re-entrant cases. The last two tests check lookups and transform arithmetic by their return
 * values instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace engine {
namespace {

std::vector<std::string> g_calls;

// Records every call it gets, with a per-instance hook to act inside one of them.
class Recorder : public Component {
 public:
  explicit Recorder(std::string tag, int order = 0) : tag_(std::move(tag)), order_(order) {}
  int executionOrder() const override { return order_; }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void onStart() override { note("start"); }
  void onUpdate() override { note("update"); }
  void onLateUpdate() override { note("late"); }
  void onFixedUpdate() override { note("fixed"); }
  void onDestroy() override { note("destroy"); }
  // The World member outlives the test body and still sends disable and destroy to whatever is
  // left, so a hook that captures locals by reference must compare the call name before it touches
  // them.
  std::function<void(const std::string&)> inside;

 private:
  void note(const std::string& call) {
    // Logged before the hook runs, so calls that the hook sets off come after this one in the
    // list.
    g_calls.push_back(tag_ + ":" + call);
    if (inside) inside(call);
  }
  std::string tag_;
  int order_;
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  std::vector<std::string> take() {
    auto out = g_calls;
    g_calls.clear();
    return out;
  }
  World world;
};

using Calls = std::vector<std::string>;

TEST_F(SceneTest, LifecycleOrderAcrossFrames) {
  auto* o = world.createObject("o");
  auto* r = o->addComponent<Recorder>("a");
  EXPECT_EQ(take(), (Calls{"a:create", "a:enable"})) << "created inside add on an active object";
  world.frame();  // 1/60 s: no fixed step owed yet
  EXPECT_EQ(take(), (Calls{"a:start", "a:update", "a:late"}));
  world.frame();
  // Two frames of 1/60 s add up to enough for one fixed step, and the component may take it
  // because its start call ran in the first frame.
  EXPECT_EQ(take(), (Calls{"a:fixed", "a:update", "a:late"}));
  r->setEnabled(false);
  world.frame();
  EXPECT_EQ(take(), (Calls{"a:disable"}));
  r->setEnabled(true);
  world.destroy(o);
  EXPECT_EQ(take(), (Calls{"a:enable", "a:disable", "a:destroy"}));
  world.frame();
  EXPECT_TRUE(take().empty());
}

TEST_F(SceneTest, InactiveParentRunsNothingUntilActivatedThenParentBeforeChildren) {
  auto* holder = world.createObject("Temp", nullptr, false);
  auto* parent = holder->addChild("parent");
  auto* child = parent->addChild("child");
  parent->addComponent<Recorder>("p");
  // Disabled before it was ever created, so the later activation has to create it without enabling
  // it.
  child->addComponent<Recorder>("c")->setEnabled(false);
  world.frame();
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(child->activeInHierarchy());

  // Re-parenting a dormant object under an active one keeps it dormant while inactive itself.
  auto* stage = world.createObject("stage");
  parent->setActive(false);
  parent->setParent(stage);
  EXPECT_TRUE(take().empty());

  parent->setActive(true);
  EXPECT_EQ(take(), (Calls{"p:create", "p:enable", "c:create"}))
      << "synchronous, pre-order, and a disabled component is still created";
  world.frame();
  EXPECT_EQ(take(), (Calls{"p:start", "p:update", "p:late"}));
}

TEST_F(SceneTest, ActivationInsideACreateCallFindsTheOtherCreated) {
  auto* host = world.createObject("host", nullptr, false);
  auto* game = world.createObject("game", nullptr, false);
  host->addComponent<Recorder>("host");
  auto* g = game->addComponent<Recorder>("game");
  auto* setting = world.createObject("setting", nullptr, false);
  auto* s = setting->addComponent<Recorder>("setting");
  // Activates two other objects halfway through this one's own activation. Each nested setActive
  // finishes its create and enable calls before returning, so setting:enable comes last.
  s->inside = [&](const std::string& call) {
    if (call == "create") {
      host->setActive(true);
      game->setActive(true);
    }
  };
  g->inside = [&](const std::string& call) {
    if (call == "create") {
      EXPECT_TRUE(host->getComponent<Recorder>()->created());
    }
  };
  setting->setActive(true);
  EXPECT_EQ(take(), (Calls{"setting:create", "host:create", "host:enable", "game:create",
                           "game:enable", "setting:enable"}));
}

TEST_F(SceneTest, ObjectsAddedDuringAPhaseJoinItsNextOccurrence) {
  auto* o = world.createObject("o");
  auto* r = o->addComponent<Recorder>("a");
  world.frame();
  take();
  r->inside = [&](const std::string& call) {
    if (call == "update" && !o->findChild("late")) o->addChild("late")->addComponent<Recorder>("b");
  };
  world.frame();
  // b is created and enabled on the spot but not started, so the late phase of this frame passes
  // it over.
  EXPECT_EQ(take(), (Calls{"a:fixed", "a:update", "b:create", "b:enable", "a:late"}));
  world.frame();
  // b still misses the fixed step, which comes before the update phase where its start runs.
  EXPECT_EQ(take(), (Calls{"a:fixed", "b:start", "a:update", "b:update", "a:late", "b:late"}));
}

TEST_F(SceneTest, ExecutionOrderThenCreationOrder) {
  auto* o = world.createObject("o");
  // The order of adding differs from the order of running: -5 goes first and 10 last, and the two
  // with order 0 keep the order in which they were added.
  o->addComponent<Recorder>("late10", 10);
  o->addComponent<Recorder>("first", 0);
  o->addComponent<Recorder>("early", -5);
  o->addComponent<Recorder>("second", 0);
  world.frame();
  take();
  world.frame();
  auto calls = take();
  Calls updates;
  for (auto& c : calls) {
    if (c.ends_with(":update")) updates.push_back(c);
  }
  EXPECT_EQ(updates, (Calls{"early:update", "first:update", "second:update", "late10:update"}));
}

TEST_F(SceneTest, DestroyInvalidatesRefsAtOnceAndFreesAtFrameEnd) {
  auto* o = world.createObject("o");
  auto* c = o->addChild("c");
  auto* r = c->addComponent<Recorder>("r");
  Ref<SceneObject> ro(o), rc(c);
  Ref<Recorder> rr(r);
  bool childWasNone = false;
  // Samples the child's ref during the destroy call itself, as a check after destroy() has
  // returned could not show which came first.
  r->inside = [&](const std::string& call) {
    if (call == "destroy") childWasNone = !rc;
  };
  take();
  world.destroy(o);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rr);
  EXPECT_TRUE(childWasNone) << "refs read none before the destroy calls run";
  EXPECT_EQ(world.findPath("o"), nullptr);
  EXPECT_EQ(world.findObject("c"), nullptr);
  world.destroy(o);  // a second destroy does nothing (the memory is still there this frame)
  world.frame();
  EXPECT_EQ(take(), (Calls{"r:disable", "r:destroy"}));
}

TEST_F(SceneTest, DestroyingItselfFromItsOwnCallIsSafe) {
  auto* o = world.createObject("o");
  auto* r = o->addComponent<Recorder>("r");
  r->inside = [&](const std::string& call) {
    if (call == "update") world.destroy(o);
  };
  auto* other = world.createObject("other");
  other->addComponent<Recorder>("x");
  take();
  world.frame();
  // Both starts run before any update. r is dead after its update and gets no late call, while x,
  // next in the list, carries on undisturbed.
  EXPECT_EQ(take(), (Calls{"r:start", "x:start", "r:update", "r:disable", "r:destroy", "x:update",
                           "x:late"}));
}

TEST_F(SceneTest, RemovingAComponentKeepsTheObject) {
  auto* o = world.createObject("o");
  auto* r = o->addComponent<Recorder>("r");
  world.destroy(r);
  EXPECT_EQ(o->getComponent<Recorder>(), nullptr);
  world.frame();
  EXPECT_EQ(take(), (Calls{"r:create", "r:enable", "r:disable", "r:destroy"}));
  EXPECT_TRUE(o->components().empty());
}

TEST_F(SceneTest, SceneLoadReplacesTheSceneButKeepsKeptObjects) {
  world.registerScene("A", [](World& w) { w.createObject("inA")->addComponent<Recorder>("a"); });
  world.registerScene("B", [](World& w) { w.createObject("inB")->addComponent<Recorder>("b"); });
  auto* kept = world.createObject("Util");
  kept->addComponent<Recorder>("util");
  world.keepAcrossLoads(kept);
  world.loadScene("A");
  EXPECT_EQ(world.findObject("inA"), nullptr) << "the switch waits for the next frame";
  world.frame();
  ASSERT_NE(world.findObject("inA"), nullptr);
  world.loadScene("A");
  world.loadScene("B");  // the later request wins
  take();
  world.frame();
  EXPECT_EQ(world.findObject("inA"), nullptr);
  EXPECT_NE(world.findObject("inB"), nullptr);
  EXPECT_NE(world.findObject("Util"), nullptr);
  auto calls = take();
  // The switch happens in the Begin phase, ahead of the per-frame calls, so even util's calls come
  // after the old scene's disable.
  EXPECT_EQ(calls.front(), "a:disable");
  EXPECT_EQ(world.trace().count("scene", {{"name", "B"}}), 1u);
  EXPECT_EQ(world.sceneName(), "B");

  // A scene object moved under a kept one is kept with it.
  world.findObject("inB")->setParent(kept);
  world.loadScene("A");
  world.frame();
  EXPECT_NE(world.findPath("Util/inB"), nullptr);
}

TEST_F(SceneTest, LookupsByNamePathContainsAndType) {
  auto* root = world.createObject("root");
  auto* a = root->addChild("a");
  a->addChild("b")->addComponent<Recorder>("deep");
  auto* hidden = root->addChild("hidden", false);
  hidden->addComponent<Recorder>("hid");
  root->addChild("Star_3");
  EXPECT_EQ(world.findPath("root/a/b"), a->findChild("b"));
  EXPECT_EQ(root->find("a/b"), a->findChild("b"));
  EXPECT_EQ(root->find("a/x"), nullptr);
  EXPECT_EQ(root->findChildContaining("Star")->name(), "Star_3");
  EXPECT_EQ(world.findObject("hidden"), nullptr) << "only active objects by name";
  // Inactive objects are left out unless the argument is true: deep alone gives 1, deep and hid
  // give 2.
  EXPECT_EQ(root->getComponentsInChildren<Recorder>().size(), 1u);
  EXPECT_EQ(root->getComponentsInChildren<Recorder>(true).size(), 2u);
  EXPECT_NE(world.findFirstOfType<Recorder>(), nullptr);
  a->setName("renamed");
  EXPECT_EQ(world.findPath("root/renamed/b"), world.findObject("b"));
}

TEST_F(SceneTest, TransformsMirrorAnglesAndReparenting) {
  auto* p = world.createObject("p");
  p->setLocalPosition(Vec3{100, 50, 10});
  p->setLocalScale(Vec3{2, 2, 1});
  auto* c = p->addChild("c");
  c->setLocalPosition(Vec2{10, 0});
  // x is 100 + 2 * 10 = 120; y and z come straight from the parent, as the child's offset there is
  // 0.
  EXPECT_EQ(c->position(), (Vec3{120, 50, 10}));

  c->setLocalRotationZ(-30);
  EXPECT_EQ(c->localEulerAngles().z, 330.f);
  EXPECT_EQ(c->localEulerRaw().z, -30.f) << "stored as written";

  p->setLocalEulerAngles({0, 180, 0});
  // The child's scaled offset of 20 now points the other way: 100 - 20 = 80.
  EXPECT_NEAR(c->position().x, 80.f, 1e-4) << "a y rotation of 180 mirrors the children";
  EXPECT_EQ(c->worldRotationZ(), 30.f) << "the child's angle reads flipped under a mirror";

  Vec3 before = c->position();
  auto* other = world.createObject("other");
  other->setLocalPosition(Vec2{-7, 3});
  // Passing true keeps the world placement. other was given no scale, so the factor 2 that c got
  // from p has to move into c's local scale.
  c->setParent(other, true);
  EXPECT_NEAR(c->position().x, before.x, 1e-4);
  EXPECT_NEAR(c->position().y, before.y, 1e-4);
  EXPECT_NEAR(c->worldRotationZ(), 30.f, 1e-4);
  EXPECT_EQ(c->localScale(), (Vec3{2, 2, 1}));

  auto* flat = world.createObject("flat");
  flat->setLocalScale(Vec3{0, 100, 1});
  auto* under = flat->addChild("under");
  // The x scale of 0 cannot be undone, and the test wants both coordinates 0 rather than a y of 5
  // / 100.
  EXPECT_EQ(under->inverseTransformPoint({5, 5}), (Vec2{0, 0})) << "singular: (0, 0)";
}

}  // namespace
}  // namespace engine
