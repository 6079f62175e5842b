// The game host on the built demo pack: opening, start, pause, back key, home, cards, ending,
// replay and the next game.

#include "menus/game_scene.h"

#include <gtest/gtest.h>

#include "core/my_alert.h"
#include "core/my_string.h"
#include "engine/input/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "menus/host_fixture.h"

namespace {

using BackKey = GameScene::BackKeyType;

class GameSceneTest : public HostFixture {
 protected:
  // Gives -1 when there is no panel, blind or renderer, a value no real alpha has, so a test can
  // tell a blind that is gone from one that is fully clear.
  float blindAlpha() {
    engine::SceneObject* panel = host()->panel.get();
    engine::SceneObject* blind = panel ? panel->findChild("blind(Clone)") : nullptr;
    auto* r = blind ? blind->getComponent<engine::SpriteRenderer>() : nullptr;
    return r ? r->color.a : -1.f;
  }
  bool optionOn() { return host()->optionBtn->enabled(); }
  // Runs one frame after the key so that the host has handled it before the test looks at the
  // result.
  void back() {
    h.back();
    h.frame();
  }
};

TEST_F(GameSceneTest, TheOpeningPlacesBothObjectsAndLeadsToTheStartOfThePlay) {
  install("JobBus");  // a key of the catalogue, for its music
  util.gameName = "JobBus";
  ASSERT_TRUE(launch());
  engine::SceneObject* camera = h.world().findObject("Main Camera");
  ASSERT_TRUE(camera);
  EXPECT_EQ(util.gameSceneObj->parent(), camera);
  EXPECT_EQ(util.inGameObj->parent(), camera);
  EXPECT_EQ(util.gameSceneObj->localPosition(), (engine::Vec3{0, 0, 10}));
  EXPECT_EQ(util.gameScenePanel.get(), hostPath("Canvas/Panel"));
  EXPECT_EQ(util.inGamePanel.get(), util.inGameObj->find("Canvas/Panel"));
  EXPECT_EQ(host()->startEvent.listenerCount(), 1u) << "the game found the host set up";
  EXPECT_EQ(count("bgm", {{"clip", "bgm_cute"}}), 1u) << "the opening music";
  EXPECT_FALSE(optionOn()) << "nothing may pause the opening";
  EXPECT_FALSE(host()->openingBtn->interactable());

  // The steps stop just before and just after each event: 0.4 s and 0.6 s around the narration at
  // 0.5 s, then 2.4 s and 2.6 s around the button opening at 2.5 s.
  h.seconds(0.4);
  EXPECT_GT(blindAlpha(), 0.f);
  EXPECT_EQ(count("sound", {{"clip", "host_op_narr"}}), 0u);
  h.seconds(0.2);
  EXPECT_EQ(count("sound", {{"clip", "host_op_narr"}}), 1u) << "the narration after 0.5 s";
  h.seconds(1.8);
  EXPECT_FALSE(host()->openingBtn->interactable());
  // Pressed while the opening button is still locked, to show that the key neither pauses nor
  // leaves.
  back();
  EXPECT_EQ(host()->_backKeyType, BackKey::NONE) << "the back key does nothing in the opening";
  h.seconds(0.2);
  EXPECT_TRUE(host()->openingBtn->interactable()) << "2 s after the narration";
  EXPECT_EQ(blindAlpha(), -1.f) << "the opening blind is gone";

  h.tap({512.f, 307.f});
  EXPECT_EQ(host()->_narrSndId, -1) << "the narration is stopped";
  EXPECT_FALSE(host()->openingBtn->interactable());
  EXPECT_TRUE(game()->_gameObjList.empty()) << "the play starts behind the blind";
  // One second after the tap the blind is opaque: the opening button has gone and the game has
  // built its four steps. The back key and the pause button wait another half second, until the
  // blind has cleared.
  h.seconds(1.0);
  EXPECT_FALSE(hostPath("Canvas/Panel/opening_btn")->activeSelf());
  EXPECT_EQ(game()->_gameObjList.size(), 4u) << "startEvent reached the game";
  EXPECT_EQ(host()->_backKeyType, BackKey::NONE);
  h.seconds(0.5);
  EXPECT_EQ(host()->_backKeyType, BackKey::GAME);
  EXPECT_TRUE(optionOn());
}

TEST_F(GameSceneTest, TheBackKeyPausesOnlyInPlayAndResumesOnlyWhilePaused) {
  ASSERT_TRUE(launch());
  startPlay();
  struct Row {
    const char* phase;
    BackKey before, after;
    bool paused;
  };
  // Play -> paused -> play again.
  const Row rows[] = {{"play", BackKey::GAME, BackKey::PAUSE, true},
                      {"paused", BackKey::PAUSE, BackKey::GAME, false}};
  // The order of the rows matters: the second starts from the paused state the first one leaves
  // behind.
  for (const auto& r : rows) {
    EXPECT_EQ(host()->_backKeyType, r.before) << r.phase;
    back();
    EXPECT_EQ(host()->_backKeyType, r.after) << r.phase;
    EXPECT_EQ(util.isPause, r.paused) << r.phase;
    EXPECT_EQ(h.world().time().timeScale(), r.paused ? 0.f : 1.f) << r.phase;
    EXPECT_EQ(hostPath("Canvas/Panel/stop_blind")->activeSelf(), r.paused) << r.phase;
  }

  // The ending and the way home: nothing.
  playFourSteps();
  ASSERT_TRUE(h.runUntil([&] { return count("ending") == 1; }, 600));
  // The presses fall at about 0, 1 and 2 seconds into the ending, so they cover the fade in, the
  // appearance of the buttons and the start of the narration.
  for (int i = 0; i < 3; ++i) {
    back();
    EXPECT_EQ(host()->_backKeyType, BackKey::NONE) << "ending";
    EXPECT_FALSE(util.isPause);
    h.seconds(1);
  }
  EXPECT_FALSE(optionOn()) << "nothing may pause the ending";
  // Called directly, then the key is pressed at once, while the scene is still waiting to change.
  host()->homeBtnClick();
  back();
  EXPECT_FALSE(util.isPause) << "the way home";
  EXPECT_EQ(host()->_backKeyType, BackKey::NONE);
}

TEST_F(GameSceneTest, PausingSoundsTheClickTwiceAndItsSoundObjectGoesAfterTheResume) {
  ASSERT_TRUE(launch());
  startPlay();
  struct Row {
    bool soundOn;
    size_t clicks;
  };
  for (const Row r : {Row{true, 2}, Row{false, 1}}) {
    util.setSoundEnabled(r.soundOn);
    // The trace keeps the clicks of earlier rows, so each row compares with the count before its
    // own press.
    size_t before = count("sound", {{"clip", "btn_1"}});
    host()->optionBtnClick();
    EXPECT_EQ(count("sound", {{"clip", "btn_1"}}) - before, r.clicks) << "sound " << r.soundOn;
    engine::SceneObject* panel = host()->panel.get();
    // A full second passes on the test's clock, but the time scale is 0 while paused, so the 0.1 s
    // the sound object has to live does not run down.
    h.seconds(1);
    EXPECT_NE(panel->findChild("SOUND"), nullptr) << "game time stands still while paused";
    host()->cancelBtnClick();
    // 0.05 s and then 0.15 s after the resume, on either side of the 0.1 s.
    h.seconds(0.05);
    EXPECT_NE(panel->findChild("SOUND"), nullptr);
    h.seconds(0.1);
    EXPECT_EQ(panel->findChild("SOUND"), nullptr) << "0.1 s after the resume";
  }
}

TEST_F(GameSceneTest, HomeFromThePauseKillsPendingGameTweensAndClearsThePauseWithTheMenuLoad) {
  ASSERT_TRUE(launch());
  startPlay();
  bool ran = false;
  // Due after 0.5 s, well within the 1.1 s the test goes on to run. The time scale is back at 1 by
  // then, so the callback would run if the way home did not kill it.
  engine::sequence().appendInterval(0.5f).appendCallback([&] { ran = true; });
  host()->optionBtnClick();
  ASSERT_TRUE(util.isPause);
  host()->homeBtnClick();
  EXPECT_EQ(h.world().time().timeScale(), 1.f);
  EXPECT_TRUE(util.isPause) << "until the menu is on its way";
  EXPECT_FALSE(
      hostPath("Canvas/Panel/stop_blind/stop_bg/home_btn")->getComponent<MyButton>()->enabled());
  EXPECT_FALSE(optionOn());
  // 0.9 s and then 1.1 s after the click: the pause flag and the old scene must last until the
  // change at 1 s and then go together.
  h.seconds(0.9);
  EXPECT_TRUE(util.isPause);
  EXPECT_EQ(h.world().sceneName(), "GameScene");
  h.seconds(0.2);
  EXPECT_FALSE(util.isPause);
  EXPECT_EQ(h.world().sceneName(), "MainScene");
  EXPECT_FALSE(ran) << "the game's pending callback never runs";
}

TEST_F(GameSceneTest, TheSoundSwitchStoresThePreferenceAndShowsItsState) {
  ASSERT_TRUE(launch());
  auto* image =
      hostPath("Canvas/Panel/stop_blind/stop_bg/sound_btn")->getComponent<engine::ui::Image>();
  // The sound is on at the start, so the first press turns it off and the second brings back both
  // the setting and the first picture. Each press writes the preference once, which gives the two
  // entries counted at the end.
  host()->soundBtnClick();
  EXPECT_FALSE(util.isSoundEnabled);
  EXPECT_EQ(image->sprite->name(), "edit_1_1");
  host()->soundBtnClick();
  EXPECT_TRUE(util.isSoundEnabled);
  EXPECT_EQ(image->sprite->name(), "edit_1");
  EXPECT_EQ(count("pref", {{"key", "isSoundEnabled"}}), 2u);
}

}  // namespace

namespace {

class CardsTest : public GameSceneTest {
 protected:
  // at() throws for a slot that was not built, so a short row ends the test instead of reading
  // past the list.
  engine::SceneObject* topSlot(int i) { return host()->_openingCardslotList.at(i).get(); }
  engine::SceneObject* endSlot(int i) { return host()->_endingCardslotList.at(i).get(); }
  // Counts trace entries, not objects: cards shown in this slot earlier and removed since are
  // still included.
  size_t cardsIn(int slot) { return count("card", {{"slot", slot}}); }
};

TEST_F(CardsTest, CardsFillTheSlotsInOrderAndOnlyValidCardsAreShownAndRecorded) {
  ASSERT_TRUE(launch());
  startPlay();
  ASSERT_EQ(host()->_openingCardslotList.size(), 4u);
  EXPECT_EQ(topSlot(0)->name(), "card_slot_1");
  EXPECT_EQ(topSlot(3)->localPosition().xy(), (engine::Vec2{265.f, 574.f}));
  // 204 is half the width of four ending slots, taken off the row's centre at 563.
  EXPECT_EQ(endSlot(0)->localPosition().xy(), (engine::Vec2{563.f - 204.f, 60.f}));

  host()->showGetItemPopup(2, 0);
  // The first card is still popping up when the second is given, which shows that a slot is taken
  // at once and not on arrival.
  h.seconds(0.5);
  host()->showGetItemPopup(0, -1);
  EXPECT_EQ(count("card", {{"index", 2}, {"slot", 0}}), 1u);
  EXPECT_EQ(count("card", {{"index", 0}, {"slot", 1}}), 1u) << "the second goes on at once";
  EXPECT_EQ(count("sound", {{"clip", "host_card_snd_2"}}), 1u);
  // Long enough for the second card to pop up and fly as well, so both are checked at rest.
  h.seconds(2.1);
  for (int i : {0, 1}) {
    engine::SceneObject* card = topSlot(i)->findChild("card");
    ASSERT_NE(card, nullptr) << i;
    EXPECT_EQ(card->localPosition().xy(), (engine::Vec2{0.f, 0.f})) << "arrived in slot " << i;
    EXPECT_FLOAT_EQ(card->localScale().x, 0.17f);
    EXPECT_EQ(topSlot(i)->childCount(), 1u) << "the light is gone";
  }

  // Invalid: no picture, then no free slot; each plays its sounds and is neither shown nor
  // recorded.
  size_t defaults = count("sound", {{"clip", "card_default"}});
  host()->showGetItemPopup(9, 0);
  // Index 9 has no picture, yet the default sound still plays; the slot stays free for card 1 in
  // the next call.
  EXPECT_EQ(count("sound", {{"clip", "card_default"}}), defaults + 1);
  host()->showGetItemPopup(1, 0);
  host()->showGetItemPopup(3, 0);
  host()->showGetItemPopup(0, 0);  // the fifth: four slots only
  EXPECT_EQ(host()->_successCnt, 4);
  // The position in this list is the slot, so slot 0 holds card 2. The refused cards 9 and the
  // second 0 leave no entry.
  EXPECT_EQ(host()->_cardSndIdxList, (std::vector<int>{2, 0, 1, 3}));
  EXPECT_EQ(count("card"), 4u);

  host()->removeAllCard();
  EXPECT_EQ(topSlot(2)->childCount(), 0u) << "cards and lights go";
  EXPECT_TRUE(host()->_cardSndIdxList.empty());
  host()->showGetItemPopup(3, 0);
  // Two because the trace still holds card 2 from before the removal along with the new card 3.
  EXPECT_EQ(cardsIn(0), 2u) << "the row fills from slot 0 again";
}

TEST_F(CardsTest, TheEndingCopiesTheRowWithACardInFlightAndTakesTapsAboveIt) {
  ASSERT_TRUE(launch());
  startPlay();
  host()->showGetItemPopup(1, 0);
  host()->showGetItemPopup(3, 0);
  // Gives the first two cards time to arrive, so that the third alone is moving when the ending
  // starts half a second into its popup.
  h.seconds(2.5);
  host()->showGetItemPopup(2, 0);
  h.seconds(0.5);
  engine::SceneObject* flying = topSlot(2)->findChild("card");
  ASSERT_NE(flying, nullptr);
  host()->endingPlay();
  EXPECT_EQ(count("ending", {{"game", kDemoKey}}), 1u);
  EXPECT_FALSE(engine::hasTweens(flying)) << "the card in flight stays where it is";
  // The position is relative to the slot, so anything but zero means the card has not arrived.
  EXPECT_NE(flying->localPosition().xy(), (engine::Vec2{0.f, 0.f}));
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject* copy = endSlot(i)->findChild("card");
    ASSERT_NE(copy, nullptr) << i;
    // Comparing with the recorded list checks two things at once: that the copy shows the right
    // picture and that list and slots are in the same order.
    EXPECT_EQ(copy->getComponent<engine::ui::Image>()->sprite->name(),
              "host_card_" + std::to_string(host()->_cardSndIdxList[i]));
    EXPECT_EQ(copy->localPosition().xy(), (engine::Vec2{1.f, 1.f}));
    EXPECT_FLOAT_EQ(copy->localScale().x, 0.17f);
  }
  EXPECT_EQ(endSlot(3)->findChild("card"), nullptr) << "an empty top slot stays empty below";

  // 1 s: the home button and the ending; 2 s: the narration; 4 s: the ending button.
  engine::SceneObject* ending = hostPath("Canvas/Panel/ending_btn");
  // The checks fall at 0.95, 1.05, 2.05, 3.85 and 4.05 seconds into the ending, close around the
  // appearance of the buttons at 1 s and the opening of the ending button at 4 s.
  h.seconds(0.95);
  EXPECT_FALSE(host()->_homeObj->activeSelf());
  EXPECT_FALSE(ending->activeSelf());
  h.seconds(0.1);
  EXPECT_TRUE(host()->_homeObj->activeSelf());
  EXPECT_TRUE(ending->activeSelf());
  EXPECT_TRUE(ending->findChild("Text")->activeSelf());
  h.seconds(1);
  EXPECT_EQ(count("sound", {{"clip", "host_ed_narr"}}), 1u);
  h.seconds(1.8);
  EXPECT_FALSE(host()->endingBtn->interactable());
  h.seconds(0.2);
  EXPECT_TRUE(host()->endingBtn->interactable());

  // A card of the row: its own sound; a second tap replaces the popup at once.
  engine::SceneObject* row = ending->findChild("cardObj");
  // The slot's position is in world units while a tap is given in design coordinates, hence the
  // conversion.
  h.tap(engine::Input::worldToDesign(endSlot(1)->position().xy()));
  // Once when the card was won in play and once for this tap.
  EXPECT_EQ(count("sound", {{"clip", "host_card_snd_3"}}), 2u) << "slot 1 holds card 3";
  ASSERT_NE(row->findChild("effect"), nullptr);
  h.seconds(0.3);
  h.tap(engine::Input::worldToDesign(endSlot(0)->position().xy()));
  // The second tap comes 0.3 s into the first popup. Had the old one stayed, the row would have
  // six children.
  EXPECT_EQ(row->childCount(), 4u + 1u) << "four slots and one popup";
  h.seconds(1.1);
  EXPECT_EQ(row->findChild("effect"), nullptr) << "the popup goes when its card has grown";

  // Below y 150 the ending button does nothing while the host has card slots; above it, or
  // anywhere without slots, it replays.
  h.tap({200.f, 120.f});
  EXPECT_TRUE(host()->endingBtn->interactable());
  // Without slots endingBtnClick skips its height check, so the very tap that did nothing before
  // now starts the replay.
  host()->cardSlotCnt = 0;
  h.tap({200.f, 120.f});
  EXPECT_FALSE(host()->endingBtn->interactable());
  h.seconds(1.05);
  EXPECT_FALSE(ending->activeSelf());
  EXPECT_TRUE(hostPath("Canvas/Panel/opening_btn")->activeSelf());
  EXPECT_EQ(host()->_successCnt, 0);
  // Slot 2 held the card stopped in flight with its light, so this shows that leftovers of a
  // cut-off popup go too.
  EXPECT_EQ(topSlot(2)->childCount(), 0u) << "the replay starts with an empty row";
}

TEST_F(CardsTest, AReplayRebuildsThePlayAndTheTemplateKeepsTouchesAwayBetweenSteps) {
  ASSERT_TRUE(launch());
  startPlay();
  GameDefault* g = game();
  // startPlay returns when the blind has cleared: touches open 0.5 s later.
  EXPECT_FALSE(g->_isTouchEnable);
  // Touches are still off, so the tap must not win a card.
  h.tap({300.f, 300.f});
  EXPECT_EQ(count("card"), 0u) << "no handler in the first second of a play";
  playFourSteps();
  ASSERT_TRUE(h.runUntil([&] { return count("ending") == 1; }, 600));
  EXPECT_EQ(count("card"), 4u);
  h.seconds(1.1);
  EXPECT_TRUE(g->_gameObjList.back().get() == nullptr) << "the last step goes 1 s into the ending";

  ASSERT_TRUE(h.runUntil([&] { return host()->endingBtn->interactable(); }, 300));
  // Height 400 is above the band of the card row, so the tap belongs to the ending button. Auto
  // play is off in this test, which makes it a replay.
  h.tap({512.f, 400.f});
  startPlay();
  // Waits for both the rebuilt steps and the touches, because the objects exist before the game
  // accepts a tap.
  ASSERT_TRUE(h.runUntil([&] { return g->_gameObjList.size() == 4 && g->_isTouchEnable; }, 120));
  EXPECT_EQ(g->_step, 0);
  EXPECT_EQ(g->_successCnt, 0);
  EXPECT_EQ(g->_gameObjList[0]->localPosition(), (engine::Vec3{0, 0, 0}));
  EXPECT_TRUE(g->_gameObjList[0]->activeSelf());
  for (int i = 1; i < 4; ++i) {
    // The steps to come wait 1024 to the right, switched off, while step 0 stands at the origin.
    EXPECT_EQ(g->_gameObjList[i]->localPosition(), (engine::Vec3{1024, 0, 0})) << i;
    EXPECT_FALSE(g->_gameObjList[i]->activeSelf()) << i;
  }

  // A tap in a step change reaches nothing; one while paused neither.
  h.tap({300.f, 300.f});
  // Four cards from the first play and one from this tap; the trace is not cleared by a replay.
  EXPECT_EQ(count("card"), 5u);
  h.seconds(0.5);
  h.tap({300.f, 300.f});
  EXPECT_EQ(count("card"), 5u) << "behind the blind";
  // The step change has to be over first, or the next tap would be refused for that reason and
  // prove nothing about the pause.
  ASSERT_TRUE(h.runUntil([&] { return g->_isTouchEnable && g->_isUpdateEnable; }, 300));
  host()->optionBtnClick();
  h.tap({300.f, 300.f});
  EXPECT_EQ(count("card"), 5u) << "paused";
  host()->cancelBtnClick();
  h.tap({300.f, 300.f});
  // The same tap counts as soon as the game resumes, so it was the pause that held it back.
  EXPECT_EQ(count("card"), 6u);
}

class NextGameTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    // With auto play on for this subject the ending button loads the next game instead of
    // replaying.
    util.autoPlayList[1] = true;
  }
  size_t endings = 0;
  // The ending of `key`, ready for its button.
  void playToTheEnding(const std::string& key) {
    // Must be set before the launch, which starts the game named here.
    util.gameName = key;
    ASSERT_TRUE(launch());
    startPlay();
    playFourSteps();
    // The trace keeps the endings of earlier rows, so the test waits for one more than it has
    // seen.
    ASSERT_TRUE(h.runUntil([&] { return count("ending") == endings + 1; }, 600));
    ASSERT_TRUE(h.runUntil([&] { return host()->endingBtn->interactable(); }, 300));
    ++endings;
  }
};

TEST_F(NextGameTest, AutoPlayGoesOnToTheNextStoredGameWithWrapOrTheSameOne) {
  struct Row {
    std::vector<const char*> stored;
    const char* current;
    const char* next;
  };
  const Row rows[] = {
      {{"JobPolice", "JobTowTruck"}, "JobTowTruck", "JobPolice"},  // wraps around
      {{"JobBus"}, "JobBus", "JobBus"},                            // none other is ready
  };
  auto& folder = h.world().service<engine::DataFolder>();
  for (const auto& r : rows) {
    // Clears what the previous row installed, because the choice of the next game depends on which
    // packs are stored.
    for (const char* key : {"JobPolice", "JobTowTruck", "JobBus"})
      folder.remove(LoadBundles::packNameOf(key));
    for (const char* key : r.stored) install(key);
    playToTheEnding(r.current);
    // Kept just for comparing addresses: the object behind it is gone once the new scene stands.
    engine::SceneObject* oldHost = util.gameSceneObj.get();
    h.tap({512.f, 400.f});
    EXPECT_EQ(util.gameName, r.next);
    ASSERT_TRUE(h.runUntil(
        [&] {
          // A different host object is not enough; it must also hang under the camera, which is
          // the sign that the new scene has placed it.
          return util.gameSceneObj.get() != oldHost && host() &&
                 util.gameSceneObj->parent() != nullptr &&
                 util.gameSceneObj->parent()->name() == "Main Camera";
        },
        300))
        << r.current;
    EXPECT_EQ(util.inGameObj->name(), std::string("Game") + r.next);
    // Every row loads the scene twice, once for the launch and once for the next game, so the
    // trace holds 2 entries after the first row and 4 after the second.
    EXPECT_EQ(count("scene", {{"name", "GameScene"}}), &r == rows ? 2u : 4u);
  }
}

TEST_F(NextGameTest, AFailedNextGameShowsTheLoadFailureAndItsAnswerLeadsHome) {
  install("JobTowTruck");
  // The file exists, so the game counts as stored and is picked as the next one, but its contents
  // cannot be loaded. That takes the ending into the failing branch of nextGameLoaded.
  ASSERT_TRUE(h.world().service<engine::DataFolder>().writeAll("jobpolice", "damaged"));
  playToTheEnding("JobTowTruck");
  h.tap({512.f, 400.f});
  ASSERT_TRUE(h.runUntil([&] { return count("alert") == 1; }, 120));
  EXPECT_EQ(count("alert", {{"text", MyString::MSG_Load_Fail}}), 1u);
  // The failure must not change the scene by itself: the ending stays until the alert is answered.
  EXPECT_EQ(h.world().sceneName(), "GameScene");
  auto* alert = host()->panel->getComponentInChildren<MyAlert>();
  ASSERT_NE(alert, nullptr);
  alert->onClickLeftBtn();
  // The way home takes one second, as it does from the pause.
  h.seconds(1.1);
  EXPECT_EQ(h.world().sceneName(), "MainScene");
  EXPECT_TRUE(h.world().service<engine::DataFolder>().exists("jobtowtruck"))
      << "the game on screen keeps its pack";
}

}  // namespace
