// The shared widgets: MyButton, MyPanel, MyProgress, and Util's touch positions.

#include <gtest/gtest.h>

#include "core/core_test_scene.h"
#include "core/my_button.h"
#include "core/my_panel.h"
#include "core/my_progress.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"

namespace {

// The expected points are the touch's distance from the parent's origin, divided by its scale of
// 2. Design (300, 250) lies (200, 200) from (100, 50), which gives (100, 100); (1024, 614) gives
// (924 / 2, 564 / 2) = (462, 282).
TEST(TouchPosTest, ThroughACameraIntoAScaledOffsetParent) {
  CoreTestScene s;
  engine::SceneObject* parent = s.h.world().createObject("parent");
  parent->setPosition(engine::Vec2{-412.f, -257.f});  // design (100, 50)
  parent->setLocalScale(engine::Vec3{2.f, 2.f, 1.f});
  struct Row {
    engine::Vec2 design;
    engine::Vec2 expected;
  };
  const Row rows[] = {
      {{300.f, 250.f}, {100.f, 100.f}},
      {{100.f, 50.f}, {0.f, 0.f}},   // exactly at the origin: y is 0
      {{140.f, 40.f}, {20.f, 0.f}},  // below it: raised to 0
      {{1024.f, 614.f}, {462.f, 282.f}},
  };
  for (const auto& r : rows) {
    s.h.down(r.design);
    s.h.frame();
    engine::Vec2 got = Util::getInstance().getTouchPos(parent);
    EXPECT_NEAR(got.x, r.expected.x, 1e-3f) << r.design.x << "," << r.design.y;
    EXPECT_NEAR(got.y, r.expected.y, 1e-3f) << r.design.x << "," << r.design.y;
    // Lifts the finger before the next row, so that each row begins with a new touch.
    s.h.up();
    s.h.frame();
  }
  // Without a camera the answer is the zero vector and one log line, even though a finger is down.
  Util::getInstance()._camera.reset();
  s.h.down({300.f, 250.f});
  s.h.frame();
  EXPECT_EQ(Util::getInstance().getTouchPos(parent), (engine::Vec2{0.f, 0.f}));
  EXPECT_EQ(s.h.trace().count("log", {{"text", "getTouchPos: no camera set"}}), 1u);
}

class MyButtonTest : public ::testing::Test {
 protected:
  CoreTestScene s;
  MyButton* button = s.button("b", {50.f, 50.f, 100.f, 100.f});
  int clicks = 0;
  void SetUp() override {
    // The scale changes after the button was created, so tests that compare sizes call onCreate()
    // again to make 2 the button's resting scale.
    button->object().setLocalScale(engine::Vec3{2.f, 2.f, 1.f});
    s.h.frame();
    button->onClick.add([this] { ++clicks; });
  }
  float scale() const { return button->object().localScale().x; }
  // Counts over the whole trace of the test, so a silent click shows as an unchanged total, not as
  // zero.
  size_t clickSounds() { return s.h.trace().count("sound", {{"clip", "btn_1"}}); }
};

TEST_F(MyButtonTest, PressGrowsReleaseOverItClicksWithItsSound) {
  button->onCreate();  // takes the scale of 2 as its own
  s.h.down({100.f, 100.f});
  s.h.frame();
  // The pressed size is the resting scale plus a tenth: 2 * 1.1 = 2.2.
  EXPECT_FLOAT_EQ(scale(), 2.2f);
  EXPECT_TRUE(button->_isDown);
  EXPECT_TRUE(Util::getInstance().isButtonPressed);
  s.h.up();
  s.h.frame();
  EXPECT_FLOAT_EQ(scale(), 2.f);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(clickSounds(), 1u);
  EXPECT_FALSE(Util::getInstance().isButtonPressed);

  button->clickSound = MyButton::ClickSound::NONE;
  s.h.tap({100.f, 100.f});
  EXPECT_EQ(clicks, 2) << "a silent button still clicks";
  EXPECT_EQ(clickSounds(), 1u);
}

TEST_F(MyButtonTest, DraggedOffAndReleasedNeitherClicksNorSounds) {
  button->onCreate();
  s.h.down({100.f, 100.f});
  s.h.frame();
  s.h.move({500.f, 500.f});
  s.h.frame();
  // The finger is still down here: leaving the button is enough to bring the size back, and the
  // release that follows must add neither a click nor a sound.
  EXPECT_FLOAT_EQ(scale(), 2.f) << "off the button it shows its own size";
  EXPECT_FALSE(button->_isExit);
  s.h.up();
  s.h.frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(clickSounds(), 0u);
  EXPECT_FLOAT_EQ(scale(), 2.f);
  EXPECT_FALSE(Util::getInstance().isButtonPressed);
}

// Finger 0 goes down away from the button and finger 1 then lands on it, which turns the button
// non-interactable. Lifting both fingers produces no click; the tap at the end makes it
// interactable again and gives the single click counted.
TEST_F(MyButtonTest, ASecondFingerNeverClicksUntilTheFirstPressesAgain) {
  s.h.down({500.f, 500.f}, 0);
  s.h.frame();
  s.h.down({100.f, 100.f}, 1);
  s.h.frame();
  EXPECT_FALSE(button->interactable());
  s.h.up(1);
  s.h.frame();
  s.h.up(0);
  s.h.frame();
  EXPECT_EQ(clicks, 0);
  s.h.tap({100.f, 100.f});
  EXPECT_TRUE(button->interactable());
  EXPECT_EQ(clicks, 1);
}

TEST_F(MyButtonTest, GoneOrSwitchedOffWhileHeldLeavesNothingBlocked) {
  button->onCreate();
  // Disabling comes first because the button can be enabled again for the second pass, while
  // destroying it ends its use.
  for (bool destroy : {false, true}) {
    s.h.down({100.f, 100.f});
    s.h.frame();
    ASSERT_TRUE(Util::getInstance().isButtonPressed);
    if (destroy)
      s.h.world().destroy(&button->object());
    else
      button->setEnabled(false);
    // Checked before another frame runs, so the release of the shared pressed flag has to happen
    // within setEnabled() or destroy() itself. The destroyed button can still be read here, as its
    // memory goes only with the later frame.
    EXPECT_FALSE(Util::getInstance().isButtonPressed) << (destroy ? "destroyed" : "disabled");
    EXPECT_FALSE(button->_isDown);
    EXPECT_FLOAT_EQ(scale(), 2.f);
    s.h.up();
    s.h.frame();
    if (!destroy) button->setEnabled(true);  // a destroyed button's memory is gone now
  }
}

TEST(MyPanelTest, FitsThePanelToTheScreen) {
  struct Row {
    int w, h;
    MyPanel::eSType type;
    engine::Vec3 scale;
    engine::Vec2 position;
  };
  // Both factors follow from a design area of 1024 x 614 fitted by height. A 2048 x 1024 screen
  // shows 2048 * 614 / 1024 = 1228 units across, and 1228 / 1024 = 1.19921875. A 1024 x 768 screen
  // shows about 818.67 units, and 818.67 / 1024 equals 614 / 768, about 0.7995.
  const float k2048 = 1.19921875f, k768 = 614.f / 768.f;
  // Where the ratio is kept, the offset is half of the space left over: (1228 - 1024) / 2 = 102
  // across for the wide screen, and (1 - 0.7995) * 614 / 2, about 61.56, upwards for the tall one.
  const Row rows[] = {
      {2048, 1024, MyPanel::eSType::FULL, {k2048, 1.f, 1.f}, {0.f, 0.f}},
      {2048, 1024, MyPanel::eSType::RATIO, {1.f, 1.f, 1.f}, {102.f, 0.f}},
      {1024, 768, MyPanel::eSType::RATIO, {k768, k768, 1.f}, {0.f, 61.5599f}},
      {1024, 614, MyPanel::eSType::RATIO, {1.f, 1.f, 1.f}, {0.f, 0.f}},
  };
  for (const auto& r : rows) {
    // A new scene for each row, so that the stored screen type starts out unset and the check for
    // a fresh install means something.
    CoreTestScene s;
    // The screen size has to be set before the panel is added, because the panel fits itself to
    // it.
    s.h.world().service<engine::Camera>().setScreenSize(r.w, r.h);
    auto* panel = s.panel->addComponent<MyPanel>();
    EXPECT_EQ(s.h.world().service<engine::Prefs>().get(MyPanel::PLAYER_SCREEN_KEY, -1), 1)
        << "a fresh install stores the full fit";
    EXPECT_EQ(MyPanel::getInstance(), panel);
    panel->SetScreenType(r.type);
    auto scale = s.panel->localScale();
    auto position = s.panel->getComponent<engine::ui::RectTransform>()->anchoredPosition();
    EXPECT_NEAR(scale.x, r.scale.x, 1e-4f) << r.w << "x" << r.h;
    EXPECT_NEAR(scale.y, r.scale.y, 1e-4f) << r.w << "x" << r.h;
    EXPECT_NEAR(position.x, r.position.x, 1e-3f) << r.w << "x" << r.h;
    EXPECT_NEAR(position.y, r.position.y, 1e-3f) << r.w << "x" << r.h;
    EXPECT_EQ(panel->GetScreenType(), MyPanel::eSType::FULL);
    // The next panel follows the stored choice.
    auto* next = s.h.world().createObject("Next", s.panel->parent());
    next->addComponent<engine::ui::RectTransform>();
    next->addComponent<MyPanel>();
    EXPECT_NEAR(next->localScale().y, r.scale.y, 1e-4f);
  }
}

TEST(MyPanelTest, ABannerTakesABandOffTheBottom) {
  CoreTestScene s;
  s.h.world().service<engine::Camera>().setScreenSize(1024, 614);
  auto* panel = s.panel->addComponent<MyPanel>();
  panel->ChangeHeight(61);
  // A banner of 61 leaves 553 of 614 units, a scale of about 0.9007. The panel moves up by the
  // share it lost, (1 - a) * 614 = 61.
  float a = (614.f - 61.f) / 614.f;
  EXPECT_FLOAT_EQ(s.panel->localScale().y, a);
  EXPECT_NEAR(s.panel->getComponent<engine::ui::RectTransform>()->anchoredPosition().y,
              (1.f - a) * 614.f, 1e-3f);
  // A height of 200 gives 414 / 614, about 0.674. The later 10 would give 604 / 614, about 0.984,
  // which is larger and so is ignored.
  panel->ChangeHeight(200);  // only ever lowers the scale
  panel->ChangeHeight(10);
  EXPECT_FLOAT_EQ(s.panel->localScale().y, (614.f - 200.f) / 614.f);
}

class MyProgressTest : public ::testing::Test {
 protected:
  CoreTestScene s;
  // The progress component is added last because it looks for the sprite renderer as it is created
  // and destroys its object when there is none. The sorting order is set before it too, since the
  // mask is expected to carry the same one.
  MyProgress* bar(engine::Vec2 pivot = {0.5f, 0.5f}) {
    auto* o = s.h.world().createObject("bar");
    auto* renderer = o->addComponent<engine::SpriteRenderer>();
    renderer->sprite = CoreTestScene::sprite(200, 40, pivot);
    renderer->sortingOrder = 7;
    return o->addComponent<MyProgress>();
  }
  // The "stencil" child is made by MyProgress, not by this fixture. Its local position is what the
  // fill amount moves.
  static engine::Vec2 mask(MyProgress* p) {
    return p->object().findChild("stencil")->localPosition().xy();
  }
};

TEST_F(MyProgressTest, FillsFromEachSideAndReadsItBack) {
  using T = MyProgress::MyProgressType;
  struct Row {
    T type;
    engine::Vec2 clear;
    engine::Vec2 half;
    float readBack;
  };
  // The 200 x 40 sprite measures 2 x 0.4 units, so an empty bar has its mask one full width or
  // height to the side. At 50 percent half of that is left: LEFT goes from -2 to -1 and TOP from
  // 0.4 to 0.2. NONE shares LEFT's clear position, but progressTo() puts its mask at 0 and it
  // reads back as 0.
  const Row rows[] = {
      {T::LEFT, {-2.f, 0.f}, {-1.f, 0.f}, 50.f}, {T::RIGHT, {2.f, 0.f}, {1.f, 0.f}, 50.f},
      {T::TOP, {0.f, 0.4f}, {0.f, 0.2f}, 50.f},  {T::BOTTOM, {0.f, -0.4f}, {0.f, -0.2f}, 50.f},
      {T::NONE, {-2.f, 0.f}, {0.f, 0.f}, 0.f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.type));
    MyProgress* p = bar();
    p->setType(r.type, 0.f);
    EXPECT_EQ(p->getClearPosition(), r.clear);
    // A duration of 0 applies the value within the call, so the mask can be checked without
    // running a frame.
    p->progressTo(50.f, 0.f);
    EXPECT_NEAR(mask(p).x, r.half.x, 1e-5f);
    EXPECT_NEAR(mask(p).y, r.half.y, 1e-5f);
    EXPECT_NEAR(p->getPercentage(), r.readBack, 1e-3f) << "read back at once";
  }
}

TEST_F(MyProgressTest, MaskMaterialsIdsAndAnOffCentrePivot) {
  MyProgress* first = bar();
  MyProgress* second = bar({0.f, 0.f});
  // Each bar has its own tween id, which lets stopProgress() on one leave the other's tween
  // running.
  EXPECT_EQ(first->_tweenId, -1);
  EXPECT_EQ(second->_tweenId, -2);
  auto* stencil = first->object().findChild("stencil")->getComponent<engine::SpriteRenderer>();
  EXPECT_EQ(stencil->sortingOrder, 7);
  EXPECT_EQ(stencil->color.a, 0.f);
  // A bar pivoted at its corner: its clear position moves by the pivot's offset.
  second->setType(MyProgress::MyProgressType::LEFT, 0.f);
  // With the pivot at the corner, the sprite's centre lies at (1, 0.2). Adding LEFT's shift of
  // (-2, 0) gives (-1, 0.2).
  EXPECT_EQ(second->getClearPosition(), (engine::Vec2{-1.f, 0.2f}));
  first->setType(MyProgress::MyProgressType::LEFT, 0.f);
  first->progressTo(100.f, 1.f);
  second->progressTo(100.f, 1.f);
  // Half of the one-second fill, so the first bar stops near 50. The further second run after the
  // stop is more than the second bar needs to finish.
  s.h.seconds(0.5);
  first->stopProgress();
  s.h.seconds(1.0);
  EXPECT_NEAR(first->getPercentage(), 50.f, 1.f) << "stopped where it was";
  EXPECT_NEAR(second->getPercentage(), 100.f, 1e-3f) << "the other bar went on";

  auto* bare = s.h.world().createObject("bare");
  bare->addComponent<MyProgress>();
  EXPECT_TRUE(bare->destroyed()) << "without a sprite renderer the bar removes itself";
}

}  // namespace
