/*
 * Exercises registration, calls by name, click bindings and inspection on small sample types. The
 * registration blocks add their registrars at static initialisation and instance() applies them,
 * so each test finds the types ready. The first test checks the merged field lists, the next two
 * drive components in a World through call, sendMessage and invoke, and the last reads a component
 * back as Json. The registry is shared between the tests, while worlds and objects are made anew
 * in each test that needs them.
 */
#include "engine/content/component_registry.h"

#include <gtest/gtest.h>

#include "engine/scene/world.h"

namespace engine {
namespace {

// HAPPY is 5 but second in the name list, so inspection gives "HAPPY" only if it looks up the
// value and not the position.
enum class Mood { CALM = 0, HAPPY = 5 };

struct Cell {
  int row = 0;
  Vec2 pos;
};

class Counter : public Component {
 public:
  int count = 0;
  // Not registered as a field, so the test reads it straight from the object to see what say()
  // received.
  std::string lastText;
  void bump() { ++count; }
  void add(int n) { count += n; }
  void say(const std::string& text) { lastText = text; }
  // Const and with a result, so registering it takes the const overload of method(), whose wrapper
  // drops the returned count.
  int peek() const { return count; }
};

// The inspection test expects some of these initial values, such as number 7 and label "none", for
// members it leaves alone; changing a default here changes what it must expect.
class Panel : public Component {
 public:
  bool flag = false;
  int number = 7;
  float speed = 1.5f;
  std::string label = "none";
  Mood mood = Mood::CALM;
  Vec2 size{2, 3};
  Vec3 offset;
  Color tint;
  Ref<SceneObject> target;
  Ref<Counter> counter;
  std::vector<int> numbers;
  std::vector<Cell> cells;
  ui::ClickBinding click;
};

class FancyPanel : public Panel {
 public:
  int extra = 0;
  void reset() { extra = 0; }
};

RUMO_ENUM(Mood, {"CALM", Mood::CALM}, {"HAPPY", Mood::HAPPY})

RUMO_RECORD(Cell) {
  type.field("row", &Cell::row).field("pos", &Cell::pos);
}

RUMO_COMPONENT(Counter) {
  type.method("bump", &Counter::bump)
      .method("add", &Counter::add)
      .method("say", &Counter::say)
      .method("peek", &Counter::peek)
      .field("count", &Counter::count);
}

// The order of these calls is the order of fields(), which the first test compares index by index,
// so a new field needs a row at the same place in that test's table.
RUMO_COMPONENT(Panel) {
  type.field("flag", &Panel::flag)
      .field("number", &Panel::number)
      .field("speed", &Panel::speed)
      .field("label", &Panel::label)
      .field("mood", &Panel::mood)
      .field("size", &Panel::size)
      .field("offset", &Panel::offset)
      .field("tint", &Panel::tint)
      .field("target", &Panel::target)
      .field("counter", &Panel::counter)
      .field("numbers", &Panel::numbers)
      .field("cells", &Panel::cells)
      .field("click", &Panel::click);
}

// The thirteen fields of Panel come ahead of extra, which makes fourteen in the merged list.
RUMO_COMPONENT(FancyPanel) {
  type.inherits<Panel>().field("extra", &FancyPanel::extra).method("reset", &FancyPanel::reset);
}

TEST(ComponentRegistryTest, TypesRegisterUnderTheirClassNameWithOneFieldList) {
  auto& registry = ComponentRegistry::instance();
  const TypeInfo* panel = registry.find("Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isComponent());
  struct Row {
    const char* field;
    const char* kind;
  };
  const Row rows[] = {
      {"flag", "bool"},
      {"number", "int"},
      {"speed", "float"},
      {"label", "text"},
      {"mood", "enum Mood"},
      {"size", "vec2"},
      {"offset", "vec3"},
      {"tint", "colour"},
      {"target", "object reference"},
      {"counter", "reference to a Counter"},
      {"numbers", "list of int"},
      {"cells", "list of record Cell"},
      {"click", "click binding"},
  };
  // A fatal check, because the loop below indexes fields() by the table's length and would run
  // past the end of a shorter list.
  ASSERT_EQ(panel->fields().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(panel->fields()[i].name, rows[i].field);
    EXPECT_EQ(panel->fields()[i].type.describe(), rows[i].kind) << rows[i].field;
  }

  const TypeInfo* fancy = registry.find("FancyPanel");
  ASSERT_NE(fancy, nullptr);
  EXPECT_EQ(fancy->fields().size(), std::size(rows) + 1) << "inherited fields first";
  EXPECT_EQ(fancy->fields().front().name, "flag");
  EXPECT_EQ(fancy->fields().back().name, "extra");
  EXPECT_TRUE(fancy->isA("Panel"));
  EXPECT_FALSE(panel->isA("FancyPanel"));

  auto made = registry.make("FancyPanel");
  // make() returns a pointer to the Component base, so the cast is what shows that the derived
  // type was built.
  ASSERT_NE(dynamic_cast<FancyPanel*>(made.get()), nullptr);
  EXPECT_EQ(made->typeName(), "FancyPanel");
  EXPECT_EQ(registry.make("NoSuchType"), nullptr);
  EXPECT_EQ(registry.find("Cell")->isComponent(), false);
}

TEST(ComponentRegistryTest, MethodsAreCalledByNameWithTheirArgument) {
  World world;
  auto* o = world.createObject("o");
  auto* counter = o->addComponent<Counter>();
  auto& registry = ComponentRegistry::instance();
  struct Row {
    const char* method;
    MethodArg arg;
    bool called;
    int count;
    const char* text;
  };
  // The rows run in order on one counter, so count and text carry over: two bumps give 2, adding 3
  // gives 5, adding -2 gives 3. Moving a row changes the expected values of those after it.
  const Row rows[] = {
      {"bump", MethodArg::none(), true, 1, ""},
      {"bump", MethodArg::of(9), true, 2, ""},  // an argument a method does not take is ignored
      {"add", MethodArg::of(3), true, 5, ""},
      {"add", MethodArg::of("-2"), true, 3, ""},    // a text read as a number
      {"add", MethodArg::of("two"), false, 3, ""},  // not a number: not called
      {"add", MethodArg::none(), true, 3, ""},      // no argument reads 0
      {"say", MethodArg::of("hi"), true, 3, "hi"},
      {"say", MethodArg::of(12), true, 3, "12"},
      {"peek", MethodArg::none(), true, 3, "12"},
      {"nothing", MethodArg::none(), false, 3, "12"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(registry.call(*counter, row.method, row.arg), row.called) << row.method;
    EXPECT_EQ(counter->count, row.count) << row.method;
    EXPECT_EQ(counter->lastText, row.text) << row.method;
  }

  auto* fancy = o->addComponent<FancyPanel>();
  fancy->extra = 4;
  // The object now holds a Counter and a FancyPanel. Only the Counter has bump, so the answer is 1
  // and its count goes from 3 to 4.
  EXPECT_EQ(registry.sendMessage(*o, "bump"), 1);
  EXPECT_EQ(registry.sendMessage(*o, "reset"), 1);
  EXPECT_EQ(fancy->extra, 0);
  EXPECT_EQ(counter->count, 4);
}

TEST(ComponentRegistryTest, ClickBindingsCallTheNamedComponent) {
  World world;
  auto* o = world.createObject("o");
  auto* counter = o->addComponent<Counter>();
  ui::ClickBinding b;
  b.target = Ref<SceneObject>(o);
  b.componentType = "Counter";
  b.method = "add";
  b.argument = 4;
  auto& registry = ComponentRegistry::instance();
  EXPECT_TRUE(registry.invoke(b));
  EXPECT_EQ(counter->count, 4);

  // The refused call leaves the count at 4, so the next successful one, again with argument 4,
  // brings it to 8.
  b.componentType = "Panel";  // not on the object
  EXPECT_FALSE(registry.invoke(b));
  b.componentType.clear();  // the first component with the method
  EXPECT_TRUE(registry.invoke(b));
  EXPECT_EQ(counter->count, 8);

  world.destroy(o);
  EXPECT_FALSE(registry.invoke(b)) << "a destroyed target is not called";
}

TEST(ComponentRegistryTest, InspectionShowsFieldsAsContentWritesThem) {
  World world;
  auto* root = world.createObject("root");
  auto* child = world.createObject("child", root);
  auto* panel = root->addComponent<Panel>();
  auto* counter = child->addComponent<Counter>();
  panel->mood = Mood::HAPPY;
  panel->target = Ref<SceneObject>(child);
  panel->counter = Ref<Counter>(counter);
  panel->numbers = {1, 2};
  panel->cells = {Cell{3, {1, 2}}};
  panel->setEnabled(false);
  Json j = ComponentRegistry::instance().inspect(*panel);
  EXPECT_EQ(j["type"], "Panel");
  // Comes from the component itself: no registration block lists "enabled", and addField refuses
  // that name.
  EXPECT_EQ(j["enabled"], false);
  EXPECT_EQ(j["number"], 7);
  EXPECT_EQ(j["label"], "none");
  EXPECT_EQ(j["mood"], "HAPPY");
  EXPECT_EQ(j["size"], Json::array({2.f, 3.f}));
  EXPECT_EQ(j["target"], "root/child");
  // A reference to a component is written as the path of the object that carries it, so counter
  // and target give the same text here.
  EXPECT_EQ(j["counter"], "root/child");
  EXPECT_EQ(j["numbers"], Json::array({1, 2}));
  EXPECT_EQ(j["cells"][0]["row"], 3);
  // The binding was never given a target, and an unset reference is written as null.
  EXPECT_EQ(j["click"]["target"], nullptr);
}

}  // namespace
}  // namespace engine
