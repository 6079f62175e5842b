// The consent scene "Privacy" as the resources build it: the two switches gate OK, the read
// buttons open the pages, OK stores the consent and opens the menu a second later, and the
// rows widen with long wordings.

#include "core/privacy_policy_popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/sample_scene.h"
#include "engine/content/content.h"
#include "engine/host/fake_host.h"
#include "engine/host/host.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"
#include "engine/ui/font.h"

namespace {

using Trova::Module::Utility::PrivacyPolicy::PrivacyPolicyPopup;
using Trova::Module::Utility::PrivacyPolicy::SampleScene;

constexpr const char* kPopupPath = "Canvas/Panel/PrivacyPolicyPopup";

// Loads the consent scene over a fake host, with font metrics fixed so that text widths do not
// depend on the fonts at hand. The tests find the controls by their scene paths and tap them where
// they are.
class ConsentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<engine::FakeHost>();
    host = owned.get();
    h.world().service<engine::Host>().setBackend(std::move(owned));
    h.world().service<engine::ui::Fonts>().setFixedMetrics(true);
    h.world().service<engine::Content>();
    // The menu itself is the menus' business: a stand-in marks its opening.
    h.world().registerScene("MainScene", [](engine::World& w) { w.createObject("Menu"); });
  }
  // Steps two frames after the load, so that the scene is in place and its onStart calls, which
  // open the box, have run. Gives null when the popup is not found, hence the ASSERT in each test.
  PrivacyPolicyPopup* open() {
    h.world().loadScene("Privacy");
    h.frames(2);
    engine::SceneObject* o = h.find(kPopupPath);
    return o ? o->getComponent<PrivacyPolicyPopup>() : nullptr;
  }
  // A missing control fails the test here, but ASSERT_TRUE leaves just this helper: the calling
  // test goes on.
  void tap(const char* path) {
    engine::SceneObject* o = h.find((std::string(kPopupPath) + "/bg/" + path).c_str());
    ASSERT_TRUE(o) << path;
    h.tap(engine::Input::worldToDesign(o->position().xy()));
  }
  // Collects the pages asked for from the host's trace entries.
  std::vector<std::string> opened() {
    std::vector<std::string> urls;
    for (const auto& e : h.trace().find("host", {{"call", "openWebView"}}))
      urls.push_back(e["args"][0].get<std::string>());
    return urls;
  }

  engine::testing::Harness h;
  engine::FakeHost* host = nullptr;
};

TEST_F(ConsentTest, OkTakesAPressExactlyWhileBothSwitchesAreOn) {
  PrivacyPolicyPopup* popup = open();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->object().activeSelf()) << "the scene opens the box";
  EXPECT_EQ(popup->titleText->text, "서비스 약관 / 개인정보 보호정책");
  EXPECT_EQ(popup->serviceTitleText->text, "서비스 이용 약관 동의 (필수)");
  EXPECT_EQ(popup->policyTitleText->text, "개인정보 수집 및 이용 동의 (필수)");
  EXPECT_EQ(popup->serviceReadText->text, "읽기");
  EXPECT_EQ(popup->okText->text, "확인");

  struct Step {
    const char* tap;  // a switch, or none: the last report once more
    bool ok;
  };
  // The number of agreements goes 0, 1, 1, 2, 1, 2 over these steps, and OK is to be on at 2
  // alone.
  const Step steps[] = {
      {nullptr, false},               // at the start
      {"serviceForm/toggle", false},  // one agreement
      {nullptr, false},               // one agreement reported again is still one
      {"privacyForm/toggle", true},   // both
      {"serviceForm/toggle", false},  // one taken back
      {"serviceForm/toggle", true},   // both again
  };
  for (const auto& step : steps) {
    if (step.tap) {
      tap(step.tap);
    } else {
      // Reports `true` with no switch moved; a popup that stepped a counter on each report would
      // reach two here after a single agreement.
      popup->OnValueChangeToggle(true);
    }
    std::string where = step.tap ? step.tap : "(repeat)";
    EXPECT_EQ(popup->okEnabled(), step.ok) << where;
    EXPECT_EQ(popup->okText->color, step.ok ? popup->activeTextColor : popup->inactiveTextColor)
        << where;
  }
  EXPECT_EQ(popup->okText->color, (engine::Color{73.f / 255.f, 42.f / 255.f, 21.f / 255.f, 1.f}));
}

TEST_F(ConsentTest, TheReadButtonsOpenTheKoreanPagesAndLeaveTheSwitches) {
  host->config().language = "english";  // the pages are the Korean ones all the same
  PrivacyPolicyPopup* popup = open();
  ASSERT_TRUE(popup);
  // The read buttons sit in the same rows as the switches, so the test also makes sure that
  // tapping one does not flip the other.
  tap("serviceForm/read");
  tap("privacyForm/read");
  EXPECT_EQ(opened(), (std::vector<std::string>{"https://localhost/policy/kr/service/",
                                                "https://localhost/policy/kr/privacy/"}));
  EXPECT_FALSE(popup->service->isOn());
  EXPECT_FALSE(popup->policy->isOn());
  EXPECT_FALSE(popup->okEnabled());
}

TEST_F(ConsentTest, OkStoresTheConsentAndOpensTheMenuOneSecondLaterOnce) {
  PrivacyPolicyPopup* popup = open();
  ASSERT_TRUE(popup);
  tap("serviceForm/toggle");
  tap("privacyForm/toggle");
  ASSERT_TRUE(popup->okEnabled());
  auto& prefs = h.world().service<engine::Prefs>();
  // Without this test the 1 read below could be a value stored earlier.
  EXPECT_FALSE(prefs.has("isCheckPrivacy"));

  tap("ok");
  EXPECT_EQ(prefs.get("isCheckPrivacy", 0), 1);
  EXPECT_EQ(h.trace().count("log", {{"text", "Next Scene"}}), 1u);
  EXPECT_FALSE(popup->okEnabled());
  EXPECT_EQ(popup->okText->color, popup->inactiveTextColor);
  // OK is off by now, so this tap must not start a second sequence; one log line stands for one
  // run of OnClosePopup.
  tap("ok");
  EXPECT_EQ(h.trace().count("log", {{"text", "Next Scene"}}), 1u) << "a second tap does nothing";

  ASSERT_TRUE(h.runUntil([&] { return h.world().sceneName() == "MainScene"; }, 120));
  // Both times come from the trace: the log line at the press and the entry of the new scene. One
  // frame of tolerance around 1 s plus a frame accepts from 1.0 s to about 1.033 s.
  double agreed = h.trace().find("log", {{"text", "Next Scene"}})[0]["t"].get<double>();
  double menuAt = h.trace().find("scene", {{"name", "MainScene"}})[0]["t"].get<double>();
  // Asked for after 1 s; the switch comes at the start of the next frame.
  EXPECT_NEAR(menuAt - agreed, 1.0 + 1.0 / 60, 1.0 / 60 + 1e-6);
  EXPECT_EQ(h.trace().count("scene", {{"name", "MainScene"}}), 1u);
}

TEST_F(ConsentTest, RowsWidenWithLongTextsAndTheBoxStays94Wider) {
  PrivacyPolicyPopup* popup = open();
  ASSERT_TRUE(popup);
  const float x = popup->serviceText->anchoredPosition().x;
  struct Case {
    const char* name;
    std::string text;
    float row;
  };
  // Measures by writing into the service title, so its text is overwritten; the loop below sets it
  // anew for each case.
  auto widthOf = [&](const std::string& text) {
    popup->serviceTitleText->text = text;
    return popup->serviceTitleText->preferredWidth();
  };
  const std::string shortText = "동의";
  const std::string longText(120, 'W');
  float longWidth = widthOf(longText);
  ASSERT_GT(longWidth + x + 94.f, 660.f) << "the long text must overflow the row";
  // The policy text stays the same in both cases and may be wider than the short one. It can then
  // set the width of both rows, so the short case expects the larger of 660 and this text with its
  // offset and padding.
  float policyWidth = widthOf(popup->policyTitleText->text);
  const Case cases[] = {
      {"short", shortText, std::max(660.f, policyWidth + x + 94.f)},
      {"long", longText, longWidth + x + 94.f},
  };
  for (const auto& c : cases) {
    popup->serviceTitleText->text = c.text;
    // One frame lets onUpdate measure the new text and lay out the rows.
    h.frame();
    EXPECT_FLOAT_EQ(popup->serviceForm->size().x, c.row) << c.name;
    EXPECT_FLOAT_EQ(popup->privacyForm->size().x, c.row) << c.name;
    EXPECT_FLOAT_EQ(popup->bg->size().x, popup->serviceForm->size().x + 94.f) << c.name;
    EXPECT_FLOAT_EQ(popup->serviceForm->size().y, 90.f) << c.name << ": heights stay";
  }
}

}  // namespace
