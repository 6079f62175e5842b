// The alert box and the parental gate, built from their templates in the app's resources.

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/core_test_scene.h"
#include "core/my_alert.h"
#include "core/my_progress.h"
#include "core/my_string.h"
#include "core/parent_gate.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/ui/text.h"

namespace {

// Expects an object with a RectTransform; the pointer is used without a check.
engine::Vec2 anchored(engine::SceneObject* o) {
  return o->getComponent<engine::ui::RectTransform>()->anchoredPosition();
}

// Keeps the scene and the answers of the alerts a test opens. The answers pile up over several
// alerts, so a test that opens two looks at the last entry.
class MyAlertTest : public ::testing::Test {
 protected:
  CoreTestScene s;
  std::vector<int> answers;
  // Makes a new alert under the panel and records the button index it reports. A missing template
  // throws, since the fatal gtest assertions can't be used in a function that returns a value.
  MyAlert* alert() {
    auto prefab = Util::getInstance().alertPrefab;
    if (!prefab) throw std::runtime_error("no alert template in the resources");
    auto* o = engine::instantiate(*prefab, s.panel);
    auto* a = o->getComponent<MyAlert>();
    a->alertEvent.add([this](int which) { answers.push_back(which); });
    return a;
  }
  engine::SceneObject* part(MyAlert* a, const char* path) { return a->object().find(path); }
  // Where a child of the box sits on the design space once the box has grown.
  engine::Vec2 designOf(MyAlert* a, const char* path) {
    // Taps are given in design units, so the world position is converted before it goes to tap.
    return engine::Input::worldToDesign(part(a, path)->position().xy());
  }
  // Measures the text in a separate world with the same fixed metrics, font size and message
  // width, so the expected box height doesn't come from the alert under test.
  static float msgHeight(const std::string& text) {
    engine::testing::Harness h;
    h.world().service<engine::ui::Fonts>().setFixedMetrics(true);
    auto* o = h.world().createObject("t");
    auto* t = o->addComponent<engine::ui::Text>();
    t->fontSize = 28;
    t->rectTransform().setSize(MyAlert::kMsgSize);
    t->text = text;
    return t->preferredHeight();
  }
};

TEST_F(MyAlertTest, OneButtonAloneInTheMiddleSoundsTheCloseSound) {
  MyAlert* a = alert();
  // An empty right label is what makes this a one-button alert.
  a->setAlert(MyString::MSG_Load_Fail, MyString::Confirm, "");
  EXPECT_EQ(s.h.trace().count("alert", {{"text", MyString::MSG_Load_Fail}}), 1u);
  EXPECT_EQ(a->_btnCnt, 1);
  auto* left = part(a, "Bg/left_btn");
  EXPECT_TRUE(left->activeSelf());
  EXPECT_FALSE(part(a, "Bg/right_btn")->activeSelf());
  // 265 is midway between 140 and 390, the places of the two buttons in the next test.
  EXPECT_EQ(anchored(left), (engine::Vec2{265.f, 50.f}));
  EXPECT_EQ(left->find("Text")->getComponent<engine::ui::Text>()->text, "확인");
  float h = msgHeight(MyString::MSG_Load_Fail);
  EXPECT_FLOAT_EQ(h, 2 * 1.2f * 28.f) << "two lines of 28 in the fixed metrics";
  // 67.2 for the text plus 180 gives 247.2, above the floor of 200. The message centre then lies
  // at 247.2 - 40 - 33.6 = 173.6.
  EXPECT_FLOAT_EQ(a->getBgSize().y, std::max(h + 180.f, 200.f));
  EXPECT_EQ(anchored(part(a, "Bg/msg")), (engine::Vec2{265.f, a->getBgSize().y - 40.f - h / 2}));

  s.h.seconds(0.4);
  EXPECT_FLOAT_EQ(part(a, "Bg")->localScale().x, 1.f) << "the box has grown in";
  // The tap destroys the alert, so its end is checked through a Ref; the raw pointer must not be
  // used after that.
  engine::Ref<engine::SceneObject> ref(&a->object());
  s.h.tap(designOf(a, "Bg/left_btn"));
  EXPECT_EQ(answers, (std::vector<int>{0}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(s.h.trace().count("sound", {{"clip", "btn_2"}}), 1u);
  EXPECT_EQ(s.h.trace().count("sound", {{"clip", "btn_1"}}), 0u);
}

// Runs once per button with a new alert. The trace keeps the sounds of the first pass, so the
// counts are compared as differences around the tap.
TEST_F(MyAlertTest, TwoButtonsLeftSoundsItsOwnRightTheCloseSound) {
  for (int which : {0, 1}) {
    MyAlert* a = alert();
    a->setAlert(MyString::MSG_Finish, MyString::Yes, MyString::No);
    EXPECT_EQ(a->_btnCnt, 2);
    EXPECT_EQ(anchored(part(a, "Bg/left_btn")), (engine::Vec2{140.f, 50.f}));
    EXPECT_EQ(anchored(part(a, "Bg/right_btn")), (engine::Vec2{390.f, 50.f}));
    EXPECT_EQ(part(a, "Bg/right_btn/Text")->getComponent<engine::ui::Text>()->text, "아니오");
    float h = msgHeight(MyString::MSG_Finish);
    EXPECT_FLOAT_EQ(h, 1.2f * 28.f) << "one line";
    // 33.6 + 180 = 213.6, so even one line of text is above the floor of 200.
    EXPECT_FLOAT_EQ(a->getBgSize().y, h + 180.f);
    s.h.seconds(0.4);
    size_t before1 = s.h.trace().count("sound", {{"clip", "btn_1"}});
    size_t before2 = s.h.trace().count("sound", {{"clip", "btn_2"}});
    s.h.tap(designOf(a, which == 0 ? "Bg/left_btn" : "Bg/right_btn"));
    EXPECT_EQ(answers.back(), which);
    EXPECT_EQ(s.h.trace().count("sound", {{"clip", "btn_1"}}) - before1, which == 0 ? 1u : 0u);
    EXPECT_EQ(s.h.trace().count("sound", {{"clip", "btn_2"}}) - before2, which == 0 ? 0u : 1u);
  }
}

// Uses the setAlert form that takes a scale and a position. With no text the height rests on the
// floor of 200, and the box grows to 0.5 where the other form ends at 1.
TEST_F(MyAlertTest, WithoutButtonsItStaysAndOutsideTouchesAreSwallowed) {
  MyAlert* a = alert();
  a->setAlert(0.5f, {300.f, 200.f}, "", "", "");
  EXPECT_EQ(a->_btnCnt, 0);
  EXPECT_FLOAT_EQ(a->getBgSize().y, 200.f);
  EXPECT_EQ(anchored(part(a, "Bg")), (engine::Vec2{300.f, 200.f}));
  s.h.seconds(0.4);
  EXPECT_FLOAT_EQ(part(a, "Bg")->localScale().x, 0.5f);
  // The box is centred at height 200 and is 100 high at half scale, so a touch at height 20 is
  // well below it.
  s.h.tap({20.f, 20.f});
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(a->object().destroyed());
}

class ParentGateTest : public ::testing::Test {
 protected:
  CoreTestScene s;
  std::vector<bool> results;
  ParentGate* gate(int colour) {
    // The colour has to be queued before the template is instantiated: the tests read the gate's
    // choice straight afterwards, before a frame has run.
    s.h.world().random().queue(colour);  // 0 red, 1 yellow, 2 green
    auto prefab = s.h.world().service<engine::Content>().loadTemplate("default/Prefabs/ParentGate");
    if (!prefab) throw std::runtime_error("no gate template in the resources");
    auto* g = engine::instantiate(*prefab, s.panel)->getComponent<ParentGate>();
    g->parentGateEvent.add([this](bool passed) { results.push_back(passed); });
    return g;
  }
  engine::Vec2 buttonAt(ParentGate* g, const std::string& colour) {
    return engine::Input::worldToDesign(g->_buttonObj->findChild(colour)->position().xy());
  }
  MyProgress* bar(ParentGate* g) {
    return g->_progressObj->findChild("progress")->getComponent<MyProgress>();
  }
};

// Follows one press through its stages: the button grows to 1.1, the bar is half full after one
// second, and the gate reports true and goes once two seconds are over.
TEST_F(ParentGateTest, HoldingTheNamedColourForTwoSecondsPasses) {
  ParentGate* g = gate(1);
  EXPECT_EQ(g->_correctColor, "yellow");
  EXPECT_EQ(g->object().find("Bg/Text")->getComponent<engine::ui::Text>()->text,
            "부모님 확인을 위해서\n노란색 버튼을 2초간 눌러주세요.");
  engine::Ref<engine::SceneObject> ref(&g->object());
  s.h.frame();
  s.h.down(buttonAt(g, "yellow"));
  s.h.frame();
  EXPECT_EQ(g->selectedColor, "yellow");
  EXPECT_FLOAT_EQ(g->_buttonObj->findChild("yellow")->localScale().x, 1.1f);
  s.h.seconds(1.0);
  // Two percent of two seconds is 0.04 s, which leaves room for the frame in which the press is
  // noticed.
  EXPECT_NEAR(bar(g)->getPercentage(), 50.f, 2.f);
  s.h.seconds(1.05);
  EXPECT_EQ(results, (std::vector<bool>{true}));
  EXPECT_FALSE(ref);
}

// Makes both failed attempts on the same gate, so it also shows that an early release leaves no
// progress behind for the next press.
TEST_F(ParentGateTest, ReleasedEarlyOrTheWrongColourFillsNothing) {
  ParentGate* g = gate(0);
  s.h.frame();
  s.h.down(buttonAt(g, "red"));
  s.h.frame();
  s.h.seconds(1.9);
  s.h.up();
  s.h.frame();
  EXPECT_FLOAT_EQ(bar(g)->getPercentage(), 0.f) << "released at 1.9 s: the bar starts over";
  EXPECT_FLOAT_EQ(g->_buttonObj->findChild("red")->localScale().x, 1.f);
  s.h.seconds(1.0);
  EXPECT_TRUE(results.empty());

  s.h.down(buttonAt(g, "green"));
  s.h.frame();
  // Longer than the two seconds that would pass with the right colour.
  s.h.seconds(2.5);
  EXPECT_TRUE(results.empty()) << "the wrong colour";
  EXPECT_FLOAT_EQ(bar(g)->getPercentage(), 0.f);
  s.h.up();
  s.h.frame();

  g->close();
  EXPECT_EQ(results, (std::vector<bool>{false}));
  // The count covers the whole test: closing made this sound once, and the two presses before it
  // didn't.
  EXPECT_EQ(s.h.trace().count("sound", {{"clip", "btn_2"}}), 1u);
}

}  // namespace
