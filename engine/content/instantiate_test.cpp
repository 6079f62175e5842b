/*
 * Checks copies made from templates, live objects and scenes, using components whose calls are
 * recorded in a list. The tests parse JSON or build objects by hand, make a copy, then compare its
 * fields, the targets of its references and the recorded create and enable calls. That list is
 * shared by the tests and outlives each fixture, so it is emptied in SetUp and again each time it
 * is read.
 */
#include "engine/content/instantiate.h"

#include <gtest/gtest.h>

#include "engine/content/test_components.h"

namespace engine {
namespace {

using testing_content::Holder;
using testing_content::Kind;
using testing_content::parseOrFail;
using testing_content::Probe;
using testing_content::TestContext;
using Calls = std::vector<std::string>;

// Returns the calls since the last take and empties the shared list, so each expectation covers
// just the steps between two takes.
Calls takeCalls() {
  Calls out = Probe::calls();
  Probe::calls().clear();
  return out;
}

// The Holder sits on the root and points down at Body and Wheel, so its references can be resolved
// only once the whole tree exists. Wheel is inactive and its Probe disabled, which leaves Body's
// Probe as the one source of recorded calls when the cart goes live.
const char* kCart = R"({
  "name": "Cart", "position": [10, 20, 5], "rotation": 30, "scale": [100, 200], "layer": 3,
  "components": [{"Holder": {
      "target": "Body/Wheel",
      "probe": "Body",
      "objects": ["Body", "Body/Wheel", null, ""],
      "picture": "wheel",
      "pictures": ["wheel", "body"],
      "prefab": "Spare",
      "slots": [{"index": 2, "pos": [1, 2], "picture": "body", "holder": "Body/Wheel"}, {}],
      "click": {"target": "Body", "component": "Probe", "method": "hit", "arg": 3}}}],
  "children": [
    {"name": "Body", "components": [{"Probe": {"flag": true, "speed": 1.5, "label": "ok",
        "kind": "BIG", "size": [3, 4], "offset": [1, 2], "tint": "#ff000080"}}],
     "children": [{"name": "Wheel", "active": false, "rotation": [0, 180, 0],
                   "components": [{"Probe": {"enabled": false, "kind": 20}}]}]}
  ]})";

class InstantiateTest : public ::testing::Test {
 protected:
  // The pictures and the Spare template have to be in the context before kCart is parsed, since
  // its Holder names them.
  void SetUp() override {
    takeCalls();
    context.picture("wheel");
    context.picture("body");
    context.templates["Spare"] = parseOrFail("Spare", R"({"name": "Spare"})", context);
  }
  TestContext context;
  World world;
};

TEST_F(InstantiateTest, RoundTripKeepsTheFieldsAsAuthoredAndRemapsReferences) {
  TemplateRef cart = parseOrFail("Cart", kCart, context);
  ASSERT_TRUE(cart);
  auto* parent = world.createObject("parent");
  SceneObject* a = instantiate(*cart, parent);
  // A second copy from the same template shows that the two don't share objects: the loop below
  // checks each copy's references against its own Body and Wheel.
  SceneObject* b = instantiate(*cart, parent, {.name = "Second"});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->name(), "Cart(Clone)");
  EXPECT_EQ(b->name(), "Second");
  EXPECT_EQ(a->parent(), parent);
  EXPECT_EQ(a->localPosition(), (Vec3{10, 20, 5}));
  EXPECT_EQ(a->localRotationZ(), 30.f);
  // Two numbers were given for the scale, and z is filled with 1; the two-number offset further
  // down gets z 0 instead.
  EXPECT_EQ(a->localScale(), (Vec3{100, 200, 1}));
  EXPECT_EQ(a->layer, 3);

  for (SceneObject* copy : {a, b}) {
    auto* holder = copy->getComponent<Holder>();
    SceneObject* body = copy->find("Body");
    SceneObject* wheel = copy->find("Body/Wheel");
    ASSERT_TRUE(holder && body && wheel);
    EXPECT_EQ(holder->target.get(), wheel) << "references land on the copy's own objects";
    EXPECT_EQ(holder->probe.get(), body->getComponent<Probe>());
    ASSERT_EQ(holder->objects.size(), 4u);
    EXPECT_EQ(holder->objects[0].get(), body);
    EXPECT_EQ(holder->objects[1].get(), wheel);
    EXPECT_FALSE(holder->objects[2]);
    EXPECT_EQ(holder->objects[3].get(), copy) << "\"\" is the root";
    EXPECT_EQ(holder->picture, context.pictures["wheel"]) << "assets are shared";
    ASSERT_EQ(holder->pictures.size(), 2u);
    EXPECT_EQ(holder->pictures[1]->name, "body");
    EXPECT_EQ(holder->prefab, context.templates["Spare"]);
    ASSERT_EQ(holder->slots.size(), 2u);
    EXPECT_EQ(holder->slots[0].index, 2);
    EXPECT_EQ(holder->slots[0].pos, (Vec2{1, 2}));
    EXPECT_EQ(holder->slots[0].picture->name, "body");
    EXPECT_EQ(holder->slots[0].holder.get(), wheel);
    EXPECT_EQ(holder->slots[1].index, 0) << "a record's absent fields keep their defaults";

    auto* probe = body->getComponent<Probe>();
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->count, 50) << "an absent field keeps its declared default";
    EXPECT_EQ(probe->speed, 1.5f);
    EXPECT_EQ(probe->label, "ok");
    EXPECT_EQ(probe->kind, Kind::BIG);
    EXPECT_EQ(probe->size, (Vec2{3, 4}));
    EXPECT_EQ(probe->offset, (Vec3{1, 2, 0}));
    // The colour text is read as two hex digits per channel: ff is 255, giving 1, and the last
    // pair, 80, is 128, giving 128/255 for alpha.
    EXPECT_EQ(probe->tint, (Color{1, 0, 0, 128.f / 255.f}));
    auto* wheelProbe = wheel->getComponent<Probe>();
    EXPECT_FALSE(wheelProbe->enabled());
    // The template gives this kind as the number 20 where Body's uses the name "BIG"; both forms
    // have to load.
    EXPECT_EQ(wheelProbe->kind, Kind::SMALL);
    EXPECT_FALSE(wheel->activeSelf());
    EXPECT_TRUE(wheel->mirrored());

    EXPECT_EQ(holder->click.target.get(), body);
    // Calls the bound method through the registry: the default count of 50 plus the argument 3
    // gives 53. The count belongs to this copy's Body, so the second pass starts from 50 again.
    EXPECT_TRUE(ComponentRegistry::instance().invoke(holder->click));
    EXPECT_EQ(probe->count, 53);
  }
}

TEST_F(InstantiateTest, NothingRunsInACopyThatIsInactiveOrUnderAnInactiveParent) {
  TemplateRef cart = parseOrFail("Cart", kCart, context);
  auto* hidden = world.createObject("hidden", nullptr, false);
  // Two ways to stay dormant: `a` is active itself but sits under an inactive parent, while `b` is
  // a scene root that is switched off by the option.
  SceneObject* a = instantiate(*cart, hidden);
  SceneObject* b = instantiate(*cart, nullptr, {.active = false});
  EXPECT_EQ(takeCalls(), Calls{});
  EXPECT_FALSE(a->find("Body")->getComponent<Probe>()->created());

  // The calls held back at instantiation run at the first activation, create before enable.
  b->setActive(true);
  EXPECT_EQ(takeCalls(), (Calls{"Body:create", "Body:enable"}))
      << "the inactive wheel stays dormant";
  hidden->setActive(true);
  EXPECT_EQ(takeCalls(), (Calls{"Body:create", "Body:enable"}));

  instantiate(*cart, nullptr);
  EXPECT_EQ(takeCalls(), (Calls{"Body:create", "Body:enable"}))
      << "an active copy is created inside the call";
}

TEST_F(InstantiateTest, ALiveCopyRemapsInsideReferencesAndSharesOutsideOnes) {
  auto* outside = world.createObject("outside");
  auto* source = world.createObject("source");
  auto* inner = world.createObject("inner", source);
  auto* deep = world.createObject("deep", inner, false);
  auto* holder = source->addComponent<Holder>();
  auto* probe = inner->addComponent<Probe>();
  probe->count = 7;
  probe->setEnabled(false);
  // These references cover the cases of the pointer maps: an object and a component inside the
  // source, an object outside it, and, in the slot below, the source root itself.
  holder->target = Ref<SceneObject>(deep);
  holder->probe = Ref<Probe>(probe);
  holder->objects = {Ref<SceneObject>(outside), Ref<SceneObject>(inner)};
  holder->picture = context.pictures["wheel"];
  holder->slots = {{1, {2, 3}, nullptr, Ref<SceneObject>(source)}};
  // A component type local to this test and never registered, so the copy has to leave it out and
  // still succeed.
  struct Unregistered : Component {};
  inner->addComponent<Unregistered>();
  // Drops the calls made while the source was set up, so that the last check sees just those of
  // the copy.
  takeCalls();

  // `outside` is both the new parent and a target in holder->objects. Being the parent mustn't
  // change how the reference to it is treated.
  SceneObject* copy = instantiate(*source, outside, {.localPosition = Vec3{5, 6, 0}});
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "source(Clone)");
  EXPECT_EQ(copy->parent(), outside);
  EXPECT_EQ(copy->localPosition(), (Vec3{5, 6, 0}));
  SceneObject* copyInner = copy->find("inner");
  SceneObject* copyDeep = copy->find("inner/deep");
  ASSERT_TRUE(copyInner && copyDeep);
  EXPECT_FALSE(copyDeep->activeSelf());
  auto* copyHolder = copy->getComponent<Holder>();
  auto* copyProbe = copyInner->getComponent<Probe>();
  EXPECT_EQ(copyHolder->target.get(), copyDeep);
  EXPECT_EQ(copyHolder->probe.get(), copyProbe);
  EXPECT_EQ(copyHolder->objects[0].get(), outside) << "outside the source: shared";
  EXPECT_EQ(copyHolder->objects[1].get(), copyInner);
  EXPECT_EQ(copyHolder->picture, holder->picture);
  EXPECT_EQ(copyHolder->slots[0].holder.get(), copy);
  EXPECT_EQ(copyProbe->count, 7);
  EXPECT_FALSE(copyProbe->enabled());
  EXPECT_EQ(copyInner->getComponent<Unregistered>(), nullptr)
      << "unregistered types are not copied";
  EXPECT_EQ(takeCalls(), (Calls{"inner:create"})) << "a disabled component is created, not enabled";
  EXPECT_EQ(holder->target.get(), deep) << "the source is untouched";
}

TEST_F(InstantiateTest, AScenePlacesItsRootsInOrderWithReferencesAcrossThem) {
  std::string error;
  // The final `true` parses the text as a scene. First names a target under its sibling Second,
  // which resolves because the roots are built together under one container.
  auto scene = TemplateParser::parse("Demo", nlohmann::json::parse(R"({"children": [
      {"name": "First", "components": [{"Holder": {"target": "Second/Leaf"}}]},
      {"name": "Second", "children": [{"name": "Leaf", "components": [{"Probe": {}}]}]},
      {"name": "Off", "active": false, "components": [{"Probe": {}}]}]})"),
                                     context, error, true);
  ASSERT_TRUE(scene) << error;
  auto roots = instantiateScene(*scene, world);
  ASSERT_EQ(roots.size(), 3u);
  // Three roots and not one: the container that held them is not placed in the world.
  EXPECT_EQ(world.sceneRoots().size(), 3u);
  EXPECT_EQ(roots[0]->name(), "First") << "scene roots keep their names";
  EXPECT_EQ(roots[0]->getComponent<Holder>()->target.get(), world.findPath("Second/Leaf"));
  // Off has a Probe too, but its authored inactive flag survives the placing, so it records
  // nothing.
  EXPECT_EQ(takeCalls(), (Calls{"Leaf:create", "Leaf:enable"}));
  EXPECT_FALSE(roots[2]->activeSelf());
  EXPECT_EQ(instantiate(*scene, nullptr), nullptr) << "a scene is loaded, not instantiated";
}

}  // namespace
}  // namespace engine
