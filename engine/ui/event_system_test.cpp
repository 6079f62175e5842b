/*
 * Checks pointer delivery from the input through the event system to handlers, buttons and
 * toggles. Each test builds a UiScene, whose elements write what they hear into one shared log,
 * then feeds input and runs frames, because events are dispatched only inside a frame. The log is
 * compared as a whole, so a missing, extra or reordered call fails. The first two tests are tables
 * that build a new scene for each case.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include "engine/testing/harness.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"

namespace engine::ui {
namespace {

// The log of the living UiScene, null between scenes; a Recorder writes through it unchecked.
std::vector<std::string>* gLog = nullptr;

// Stands for the app's own button: hears the four pointer calls.
class Recorder : public Component, public PointerHandler {
 public:
  std::string tag;
  void note(const char* what, const PointerEventData& e) {
    // The pointer id ends the line: tag "b" and finger 1 give "b down1".
    gLog->push_back(tag + what + std::to_string(e.pointerId));
  }
  void onPointerDown(const PointerEventData& e) override { note(" down", e); }
  void onPointerUp(const PointerEventData& e) override { note(" up", e); }
  void onPointerEnter(const PointerEventData& e) override { note(" enter", e); }
  void onPointerExit(const PointerEventData& e) override { note(" exit", e); }
};

// One canvas with a panel, and the log. Only one may live at a time, since the constructor points
// the global gLog into it.
struct UiScene {
  testing::Harness h;
  std::vector<std::string> log;
  SceneObject* panel = nullptr;

  UiScene() {
    gLog = &log;
    panel = canvas("Canvas", 0);
  }
  // Runs before the members are destroyed, so gLog is never left pointing at a dead log.
  ~UiScene() { gLog = nullptr; }

  // A canvas with a design-space panel (origin bottom-left) under it.
  SceneObject* canvas(const char* name, int order) {
    SceneObject* c = h.world().createObject(name);
    c->addComponent<Canvas>()->sortingOrder = order;
    SceneObject* p = h.world().createObject("Panel", c);
    auto* rt = p->addComponent<RectTransform>();
    rt->setAnchors({0, 0}, {0, 0});
    rt->setPivot({0, 0});
    rt->setSize({1024, 614});
    rt->setAnchoredPosition({0, 0});
    return p;
  }
  // An image at a design rectangle; with a recorder and a button when tagged.
  SceneObject* element(SceneObject* parent, const char* tag, Rect design, bool button = true) {
    SceneObject* o = h.world().createObject(tag, parent);
    auto* image = o->addComponent<Image>();
    auto& rt = image->rectTransform();
    rt.setAnchors({0, 0}, {0, 0});
    rt.setSize(design.size());
    // Placed by its centre in world space, so `design` is never relative to the parent element.
    // {50, 50, 100, 100} lands centred on (100, 100), the point most tests press.
    o->setPosition(Input::designToWorld(design.center()));
    if (button) {
      o->addComponent<Recorder>()->tag = tag;
      auto* b = o->addComponent<Button>();
      // A click line carries no pointer id, as onClick passes no arguments. The tag is copied into
      // the listener, which outlives this call.
      b->onClick.add([this, t = std::string(tag)] { log.push_back(t + " click"); });
    }
    return o;
  }
};

// Enter comes before down, and up before click before the closing exit. An element already left by
// a drag gets its exit then, and only the up at the release.
TEST(EventSystem, OneTouchInOrder) {
  struct Step {
    enum Kind { Down, Move, Up } kind;
    Vec2 at;
    int id = 0;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool interactable;
    std::vector<std::string> expected;
  };
  // The button spans 50 to 150 on both axes, so `on` is its centre and `off` hits no graphic.
  const Vec2 on{100, 100}, off{500, 500};
  const Case cases[] = {
      {"tap",
       {{Step::Down, on}, {Step::Up, on}},
       true,
       {"b enter0", "b down0", "b up0", "b click", "b exit0"}},
      {"drag off and release",
       {{Step::Down, on}, {Step::Move, off}, {Step::Up, off}},
       true,
       {"b enter0", "b down0", "b exit0", "b up0"}},
      {"off and back",
       {{Step::Down, on}, {Step::Move, off}, {Step::Move, on}, {Step::Up, on}},
       true,
       {"b enter0", "b down0", "b exit0", "b enter0", "b up0", "b click", "b exit0"}},
      {"not interactable",
       {{Step::Down, on}, {Step::Up, on}},
       false,
       {"b enter0", "b down0", "b up0", "b exit0"}},
      {"pressed elsewhere, released on it",
       {{Step::Down, off}, {Step::Move, on}, {Step::Up, on}},
       true,
       {"b enter0", "b exit0"}},
      {"second finger",
       {{Step::Down, off, 0}, {Step::Down, on, 1}, {Step::Up, on, 1}, {Step::Up, off, 0}},
       true,
       {"b enter1", "b down1", "b up1", "b click", "b exit1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UiScene s;
    SceneObject* b = s.element(s.panel, "b", {50, 50, 100, 100});
    // A button that is not interactable keeps its Recorder calls; only the click line goes
    // missing.
    b->getComponent<Button>()->setInteractable(c.interactable);
    s.h.frame();
    for (const auto& step : c.steps) {
      if (step.kind == Step::Down) s.h.down(step.at, step.id);
      if (step.kind == Step::Move) s.h.move(step.at, step.id);
      // An up sends only the pointer id; the step's point is not passed on.
      if (step.kind == Step::Up) s.h.up(step.id);
      // One frame for each step, so every event is dispatched alone and in the order of the table.
      s.h.frame();
    }
    EXPECT_EQ(s.log, c.expected);
  }
}

TEST(EventSystem, TopmostTargetTakesThePointer) {
  struct Case {
    const char* what;
    std::function<void(UiScene&)> build;
    const char* expected;  // who clicks; "" for nobody
  };
  const Rect box{50, 50, 100, 100};
  const Case cases[] = {
      {"later sibling over earlier",
       [&](UiScene& s) {
         // Both cover the tap on the same canvas; the walk reaches "b" later, and the higher index
         // wins.
         s.element(s.panel, "a", box);
         s.element(s.panel, "b", box);
       },
       "b"},
      {"a child without handler clicks its parent",
       [&](UiScene& s) {
         SceneObject* a = s.element(s.panel, "a", box);
         s.element(a, "label", {60, 60, 20, 20}, false);
       },
       "a"},
      {"a full-screen blocker stops everything under it",
       [&](UiScene& s) {
         s.element(s.panel, "a", box);
         // The blocker takes the hit though it has no handler. The search for one then goes up its
         // parents, never across to its sibling "a".
         s.element(s.panel, "blind", {0, 0, 1024, 614}, false);
       },
       ""},
      {"a blocker that is no raycast target lets it through",
       [&](UiScene& s) {
         s.element(s.panel, "a", box);
         s.element(s.panel, "blind", {0, 0, 1024, 614}, false)
             ->getComponent<Image>()
             ->raycastTarget = false;
       },
       "a"},
      {"the higher canvas wins whatever the hierarchy",
       [&](UiScene& s) {
         // Sorting order is compared first, 5 against the panel's 0, before the place in the
         // hierarchy counts.
         SceneObject* top = s.canvas("Top", 5);
         s.element(top, "high", box);
         s.element(s.panel, "low", box);
       },
       "high"},
      {"a disabled button hears nothing and passes nothing on",
       [&](UiScene& s) {
         SceneObject* a = s.element(s.panel, "a", box);
         // The image stays enabled and still takes the hit, but no enabled handler is found at it
         // or above it.
         a->getComponent<Button>()->setEnabled(false);
         a->getComponent<Recorder>()->setEnabled(false);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UiScene s;
    c.build(s);
    s.h.frame();
    s.h.tap({100, 100});
    std::string clicked;
    // Click lines are told by their ending of 6 characters: "high click" leaves "high". With no
    // such line the result stays empty, which stands for nobody.
    for (const auto& line : s.log)
      if (line.size() > 6 && line.substr(line.size() - 6) == " click")
        clicked = line.substr(0, line.size() - 6);
    EXPECT_EQ(clicked, c.expected);
  }
}

// Dispatch hangs on the input phase, so a handler's changes are visible to the updates of the same
// frame.
TEST(EventSystem, UiEventsComeBeforeTheFramesUpdates) {
  struct Watcher : Component {
    std::vector<std::string>* log = nullptr;
    void onUpdate() override { log->push_back("update"); }
  };
  UiScene s;
  s.element(s.panel, "b", {50, 50, 100, 100});
  s.h.world().createObject("w")->addComponent<Watcher>()->log = &s.log;
  s.h.frame();
  // Drops what the first frame logged, leaving exactly one frame to compare.
  s.log.clear();
  s.h.down({100, 100});
  s.h.frame();
  EXPECT_EQ(s.log, (std::vector<std::string>{"b enter0", "b down0", "update"}));
}

TEST(Button, BindingsRunFirstAndStayAfterRemoveAll) {
  UiScene s;
  SceneObject* b = s.element(s.panel, "b", {50, 50, 100, 100});
  auto* button = b->getComponent<Button>();
  button->clickBindings.push_back({b, "GameScene", "goGame", 3});
  // The invoker refuses this one. The failure goes to the engine's log, not to s.log, and must not
  // stop the onClick listeners after it.
  button->clickBindings.push_back({b, "GameScene", "unknown", std::monostate{}});
  s.h.world().service<EventSystem>().setClickInvoker([&](const ClickBinding& binding) {
    if (binding.method == "unknown") return false;
    // std::get<int> throws on any other kind of argument; the "unknown" binding, which has none,
    // has returned by now.
    s.log.push_back(binding.method + "(" + std::to_string(std::get<int>(binding.argument)) + ")");
    return true;
  });
  s.h.frame();
  s.h.tap({100, 100});
  EXPECT_EQ(s.log, (std::vector<std::string>{"b enter0", "b down0", "b up0", "goGame(3)", "b click",
                                             "b exit0"}));
  s.log.clear();
  button->onClick.removeAll();
  // Called directly, press() involves no pointer, so no Recorder lines appear: just the binding
  // that removeAll left in place.
  button->press();
  EXPECT_EQ(s.log, (std::vector<std::string>{"goGame(3)"}));
}

TEST(Toggle, ValueChangedOnlyOnAChange) {
  UiScene s;
  // Built without Recorder and Button, so the Toggle is the only handler added here.
  SceneObject* o = s.element(s.panel, "t", {50, 50, 100, 100}, false);
  auto* toggle = o->addComponent<Toggle>();
  std::vector<bool> changes;
  toggle->onValueChanged.add([&](bool on) { changes.push_back(on); });
  s.h.frame();
  ASSERT_TRUE(toggle->isOn());
  toggle->setIsOn(true);
  EXPECT_TRUE(changes.empty());
  // The toggle starts on, so two taps turn it off and on again: the false and true expected below.
  s.h.tap({100, 100});
  s.h.tap({100, 100});
  toggle->setIsOnWithoutNotify(false);
  // Already false from the silent call above, so this is no change and adds nothing to the list.
  toggle->setIsOn(false);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
  EXPECT_FALSE(toggle->isOn());
}

}  // namespace
}  // namespace engine::ui
