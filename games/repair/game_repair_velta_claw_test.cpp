// Velta's claw machine on its template from the built "repairvelta" pack: the picks, and the
// grab and the release through the contacts of the tween-moved jaws.

#include "games/repair/game_repair_velta_claw.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/util.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/instantiate.h"
#include "engine/render/camera_view.h"
#include "engine/tween/tweens.h"
#include "games/repair/repair_game_test_scene.h"
#include "games/repair/velta_claw_display.h"

namespace {

using Slots = VeltaClawDisplay;

class VeltaClaw {
 public:
  explicit VeltaClaw(uint64_t seed = 1, bool settle = true) {
    engine::World& w = h.world();
    w.random().setSeed(seed);
    engine::SceneObject* camera = w.createObject("Main Camera");
    camera->setLocalPosition(engine::Vec3{0.f, 0.f, -10.f});
    util._camera = camera->addComponent<engine::CameraView>();
    panel = w.createObject("panel");
    panel->setPosition(engine::Vec2{-512.f, -307.f});

    pack = RepairGameScene::loadPack("repairvelta");
    engine::TemplateRef machine = pack ? pack->findTemplate("ClawMachine") : nullptr;
    if (!machine) {
      ADD_FAILURE() << "the content build makes the pack \"repairvelta\" with \"ClawMachine\"";
      return;
    }
    step = engine::instantiate(*machine, panel.get(),
                               {.active = true,
                                .localPosition = engine::Vec3{0.f, 0.f, 0.f},
                                .localScale = engine::Vec3{1.f, 1.f, 1.f}});
    claw = step->getComponent<GameRepairVeltaClaw>();
    claw->panel = panel;
    for (const char* name : {"narr_6", "snd_machine_move", "snd_machine_catch", "snd_down"})
      claw->soundObject.infoList.push_back(
          {name, engine::AudioClip::fromSamples(name, 8000, 1, std::vector<int16_t>(800))});
    claw->endScene.add([this] { ++ended; });
    EXPECT_TRUE(claw->makeStep(claw.get()));
    hook = step->findChild("Hook");
    claw->startGame();
    EXPECT_TRUE(claw->_isTouchEnable) << "touch is on from the scene's start";
    if (settle) h.seconds(GameRepairVeltaClaw::kShowDelay + GameRepairVeltaClaw::kShowFade + 0.05);
  }

  bool valid() const { return claw.alive(); }
  bool untilTouch() {
    return h.runUntil([&] { return claw && claw->_isTouchEnable; }, 120);
  }
  engine::SceneObject* part(const std::string& name) const { return step->find("Item/" + name); }
  // Puts the part `name` into shown slot `slot`, in place of the part shown there.
  void showAt(const std::string& name, int slot) {
    auto& list = claw->_itemObjList;
    size_t from = 0;
    while (from < list.size() && list[from]->name() != name) ++from;
    ASSERT_LT(from, list.size()) << name;
    const auto to = static_cast<size_t>(slot);
    if (from < static_cast<size_t>(Slots::kShown)) {
      std::swap(list[from], list[to]);
      list[from]->setLocalPosition(Slots::kSlots[from]);
    } else {
      list[to]->setActive(false);
      std::swap(list[from], list[to]);
    }
    list[to]->setActive(true);
    list[to]->setLocalPosition(Slots::kSlots[to]);
    list[to]->getComponent<engine::SpriteRenderer>()->setAlpha(1.f);
  }
  engine::Vec2 slot(int k) const { return Slots::kSlots[static_cast<size_t>(k)]; }
  engine::CircleCollider* tip(const char* side) const {
    engine::SceneObject* o = hook->find(std::string("Center/") + side + "/Anchor/bottom");
    return o ? o->getComponent<engine::CircleCollider>() : nullptr;
  }
  float jaw(const char* side) const {
    return hook->find(std::string("Center/") + side)->localEulerRaw().z;
  }
  size_t sounds(const char* clip) { return h.trace().count("sound", {{"clip", clip}}); }

  engine::testing::Harness h;
  Util& util = Util::getInstance();
  std::shared_ptr<engine::Pack> pack;
  engine::Ref<engine::SceneObject> panel;
  engine::Ref<engine::SceneObject> step;
  engine::Ref<engine::SceneObject> hook;
  engine::Ref<GameRepairVeltaClaw> claw;
  int ended = 0;
};

// What one catch showed, frame by frame.
struct Catch {
  bool touchedWhileDescending = false;
  int framesToFirstContact = -1;  // from the start of the closing
  int framesToSecondContact = -1;
  std::string firstSide;
  float firstJawAtSecond = 0.f;  // the first jaw's angle when the second touched
  float firstJawAtFirst = 0.f;
  bool grabbedUnderCenter = false;
};

// From the tap on a right part to the end of its catch (both jaws' contacts).
Catch watchCatch(VeltaClaw& s, const std::string& name, int slot) {
  Catch c;
  const engine::Vec2 partAt = s.slot(slot);
  const engine::Vec2 target = VeltaClawDisplay::hookTarget(name, partAt);
  s.h.tap(partAt);
  // The move over the part and the descent, with the jaws open and solid.
  for (int f = 0; f < 60 * 6; ++f) {
    s.h.frame();
    if (s.claw->_collisionCnt > 0 || s.tip("Left")->isTrigger || s.tip("Right")->isTrigger)
      c.touchedWhileDescending = true;
    if (s.hook->localPosition().xy() == target) break;
  }
  engine::CircleCollider* left = s.tip("Left");
  engine::CircleCollider* right = s.tip("Right");
  for (int f = 1; f <= 90 && s.claw->_collisionCnt < 2; ++f) {
    s.h.frame();
    if (c.framesToFirstContact < 0 && s.claw->_collisionCnt >= 1) {
      c.framesToFirstContact = f;
      c.firstSide = left->isTrigger ? (right->isTrigger ? "both" : "Left") : "Right";
      if (c.firstSide != "both") c.firstJawAtFirst = s.jaw(c.firstSide.c_str());
    }
    if (s.claw->_collisionCnt == 2) {
      c.framesToSecondContact = f;
      if (c.firstSide != "both") c.firstJawAtSecond = s.jaw(c.firstSide.c_str());
    }
  }
  engine::SceneObject* p = s.part(name);
  if (!p) p = s.hook->find("Center/" + name);
  c.grabbedUnderCenter = p && p->parent() && p->parent()->name() == "Center";
  return c;
}

TEST(GameRepairVeltaClawTest, EveryDisplayShowsSixWithARightOne) {
  VeltaClaw s(5);
  ASSERT_TRUE(s.valid());
  for (int round = 0; round < 20; ++round) {
    s.claw->_isTouchEnable = false;  // as after a pick
    s.claw->displayItem();
    ASSERT_TRUE(s.untilTouch());
    std::vector<engine::SceneObject*> shown = s.claw->shownItems();
    ASSERT_EQ(shown.size(), 6u);
    int right = 0, active = 0;
    for (size_t k = 0; k < shown.size(); ++k) {
      EXPECT_EQ(shown[k]->localPosition().xy(), s.slot(static_cast<int>(k)));
      right += VeltaClawDisplay::isRightPart(shown[k]->name()) ? 1 : 0;
    }
    for (const auto& p : s.claw->_itemObjList) active += p->activeSelf() ? 1 : 0;
    EXPECT_GE(right, 1) << "round " << round;
    EXPECT_EQ(active, 6) << "only the six shown are out";
  }
}

// The claw reaches each part with its jaws open and clear of it, and both tips close onto it:
// the centred parts on both sides at once, part "1" (approached 40 right of its centre) with
// the left tip first, whose jaw then stops while the right one closes on.
TEST(GameRepairVeltaClawTest, BothJawsTouchThePartOnlyWhenClosing) {
  struct Case {
    const char* name;
    int slot;
    const char* firstSide;
  };
  for (const Case& c :
       {Case{"3", 0, "both"}, Case{"5", 4, "both"}, Case{"1", 2, "Left"}, Case{"1", 3, "Left"}}) {
    SCOPED_TRACE(std::string("part ") + c.name + " in slot " + std::to_string(c.slot));
    VeltaClaw s;
    ASSERT_TRUE(s.valid());
    s.showAt(c.name, c.slot);
    Catch got = watchCatch(s, c.name, c.slot);
    EXPECT_FALSE(got.touchedWhileDescending);
    ASSERT_GT(got.framesToFirstContact, 0) << "a tip touches while the jaws close";
    ASSERT_GT(got.framesToSecondContact, 0) << "both tips touch";
    EXPECT_LE(got.framesToSecondContact, 62) << "within the second the jaws close";
    EXPECT_EQ(got.firstSide, c.firstSide);
    if (std::string(c.firstSide) != "both") {
      EXPECT_LT(got.framesToFirstContact, got.framesToSecondContact);
      EXPECT_FLOAT_EQ(got.firstJawAtSecond, got.firstJawAtFirst) << "the first jaw stopped";
    }
    EXPECT_TRUE(got.grabbedUnderCenter) << "the part goes up with the claw";
    EXPECT_EQ(s.sounds("snd_machine_catch"), 1u);
  }
}

TEST(GameRepairVeltaClawTest, ACaughtPartIsCarriedToVeltaAndDroppedThenSixAreShownAgain) {
  VeltaClaw s(3);
  ASSERT_TRUE(s.valid());
  s.showAt("2", 1);
  engine::Ref<engine::SceneObject> part = s.part("2");
  Catch got = watchCatch(s, "2", 1);
  ASSERT_TRUE(got.grabbedUnderCenter);
  const float veltaX = s.step->findChild("velta_spine")->localPosition().x;

  // Up to the top, across to Velta, the drop into him and back home.
  ASSERT_TRUE(s.h.runUntil([&] { return s.hook->localPosition().x == veltaX; }, 60 * 8));
  EXPECT_FLOAT_EQ(s.hook->localPosition().y, GameRepairVeltaClaw::kTopY);
  ASSERT_TRUE(s.h.runUntil([&] { return part && part->parent() == s.step.get(); }, 60 * 3))
      << "the part is let go";
  EXPECT_TRUE(s.step->findChild("mask")->activeSelf());
  EXPECT_EQ(s.claw->_successCnt, 1);
  ASSERT_TRUE(s.h.runUntil([&] { return !part.alive(); }, 60 * 6)) << "delivered";
  EXPECT_FLOAT_EQ(s.hook->localPosition().x, GameRepairVeltaClaw::kHomeX);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0) << "the motor is off at home";
  EXPECT_EQ(s.claw->_itemObjList.size(), 14u);
  ASSERT_TRUE(s.untilTouch()) << "six parts anew";
  EXPECT_EQ(s.ended, 0);

  // The next catch starts from solid tips again.
  EXPECT_TRUE(s.tip("Left")->isTrigger);
  std::string next;
  for (engine::SceneObject* o : s.claw->shownItems())
    if (next.empty() && VeltaClawDisplay::isRightPart(o->name())) next = o->name();
  ASSERT_FALSE(next.empty());
  int at = 0;
  while (s.claw->shownItems()[static_cast<size_t>(at)]->name() != next) ++at;
  Catch second = watchCatch(s, next, at);
  EXPECT_FALSE(second.touchedWhileDescending);
  EXPECT_GT(second.framesToSecondContact, 0);
  ASSERT_TRUE(s.h.runUntil([&] { return s.ended > 0; }, 60 * 15));
  EXPECT_EQ(s.ended, 1);
  EXPECT_FALSE(s.claw->_isTouchEnable) << "the scene is over";
  EXPECT_NE(s.step->findChild("bling"), nullptr) << "the closing sparkle";
}

TEST(GameRepairVeltaClawTest, PicksByTheFingerAtRelease) {
  struct Case {
    const char* what;
    engine::Vec2 from;  // slot 0 holds the wrong "9", slot 1 the right "2"
    engine::Vec2 to;
    bool claw;   // the claw sets off
    bool cross;  // the wrong part is crossed out
  };
  const engine::Vec2 wrong = Slots::kSlots[0], right = Slots::kSlots[1], empty{700.f, 500.f};
  for (const Case& c : {Case{"wrong to right", wrong, right, true, false},
                        Case{"right to wrong", right, wrong, false, true},
                        Case{"right off every part", right, empty, false, false},
                        Case{"from nowhere onto a part", empty, right, false, false}}) {
    SCOPED_TRACE(c.what);
    VeltaClaw s;
    ASSERT_TRUE(s.valid());
    s.showAt("9", 0);
    s.showAt("2", 1);
    s.h.drag(c.from, c.to, 0.3);
    s.h.frame();
    EXPECT_EQ(s.claw->isCatching(), c.claw);
    EXPECT_EQ(s.step->find("Item/x") != nullptr, c.cross);
    EXPECT_EQ(s.sounds("snd_fail"), c.cross ? 1u : 0u);
    EXPECT_EQ(s.claw->_isTouchEnable, !c.claw && !c.cross);
    for (engine::SceneObject* o : s.claw->shownItems())
      EXPECT_FLOAT_EQ(o->localScale().x, GameRepairVeltaClaw::kItemScale) << o->name();
  }
}

TEST(GameRepairVeltaClawTest, AWrongPartCostsOnlyTime) {
  VeltaClaw s;
  ASSERT_TRUE(s.valid());
  s.showAt("12", 5);
  const engine::Vec3 home = s.hook->localPosition();
  s.h.tap(s.slot(5));
  engine::SceneObject* cross = s.step->find("Item/x");
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(cross->localPosition().xy(), s.slot(5));
  s.h.seconds(0.55);
  EXPECT_EQ(s.step->find("Item/x"), nullptr) << "the mark is gone after its pulse";
  ASSERT_TRUE(s.untilTouch());
  EXPECT_EQ(s.hook->localPosition(), home);
  EXPECT_EQ(s.claw->_itemObjList.size(), 15u);
  EXPECT_EQ(s.claw->_successCnt, 0);
}

// Touch is on from the scene's start, before the first parts have faded in: a pick then must not
// be followed by the first fade's touch-on (a second pick during the mark or the catch).
TEST(GameRepairVeltaClawTest, APickBeforeTheFirstFadeEndsStaysTheOnlyOne) {
  for (const char* name : {"2", "8"}) {
    SCOPED_TRACE(name);
    VeltaClaw s(1, false);
    ASSERT_TRUE(s.valid());
    s.h.seconds(GameRepairVeltaClaw::kShowDelay + 0.05);  // out, still fading in
    s.showAt(name, 2);
    s.h.tap(s.slot(2));
    const bool right = VeltaClawDisplay::isRightPart(name);
    EXPECT_EQ(s.claw->isCatching(), right);
    for (int f = 0; f < 30; ++f) {  // past the first fade's end, before the redisplay's
      s.h.frame();
      ASSERT_FALSE(s.claw->_isTouchEnable) << "frame " << f;
    }
  }
}

// A scene left in the middle of a carry (the child goes home): nothing of it plays on.
TEST(GameRepairVeltaClawTest, NothingOutlivesTheStep) {
  VeltaClaw s;
  ASSERT_TRUE(s.valid());
  s.showAt("4", 3);
  Catch got = watchCatch(s, "4", 3);
  ASSERT_TRUE(got.grabbedUnderCenter);
  s.h.seconds(1.0);  // lifting, the motor on
  EXPECT_EQ(RepairGameScene::loopingEffects(), 1);
  const size_t drops = s.sounds("snd_down");
  engine::World::current().destroy(s.step.get());
  s.h.seconds(8.0);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0);
  EXPECT_EQ(s.sounds("snd_down"), drops);
  EXPECT_EQ(s.ended, 0);
  EXPECT_FALSE(
      engine::isTweenRunning(static_cast<int>(GameRepairVeltaClaw::TweenId::HOOK_ROTATE_LEFT)));
  EXPECT_EQ(s.panel->childCount(), 0u);
}

}  // namespace
