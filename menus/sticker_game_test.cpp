// The sticker board: which sticker a touch picks, dragging over the outline, placing and flying
// back, the events and the end, the hint, and a release that came during a pause.

#include "menus/sticker_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/effect.h"
#include "core/util.h"
#include "engine/content/content.h"
#include "engine/render/renderer.h"
#include "engine/tween/tweens.h"
#include "menus/board_test_scene.h"
#include "menus/game_scene.h"

namespace {

// Three tray stickers along y = 100: A, a wide 200 x 60 at x 200 (its rectangle spans x 100..300),
// B and C, 40 x 40 at x 320 and 560. A and B have outlines at (600, 400) and (800, 400); C has
// none. B's copy is twice as wide as its tray sticker.
class StickerGameTest : public ::testing::Test {
 protected:
  static constexpr engine::Vec2 kTrayA{200.f, 100.f}, kTrayB{320.f, 100.f}, kTrayC{560.f, 100.f};
  static constexpr engine::Vec2 kOutlineA{600.f, 400.f}, kOutlineB{800.f, 400.f};

  BoardTestScene s;
  GameScene* host = nullptr;
  StickerGame* board = nullptr;
  std::vector<std::string> events;

  void SetUp() override {
    // The host only for its touch sparkle: switched off, so its opening never plays.
    auto owned = std::make_unique<GameScene>();
    // The pointer kept in `host` comes from attachComponent, because ownership of the component
    // moves into the scene on that call.
    owned->setEnabled(false);
    owned->effectPrefab =
        s.h.world().service<engine::Content>().loadTemplate("default/Prefabs/Effect");
    host = static_cast<GameScene*>(s.host->attachComponent(std::move(owned)));
  }

  static StickerInfo::Info entry(engine::Vec2 position, int w, int h, const char* name,
                                 engine::Color color = {0.9f, 0.6f, 0.2f, 1.f}) {
    StickerInfo::Info info;
    info.sprite = BoardTestScene::sprite(w, h, color, name);
    info.position = position;
    return info;
  }

  // With `start` false the board is built but never switched on. A smaller `copies` cuts entries
  // off the end of the copy list, so the last tray stickers are left without one.
  StickerGame* make(bool start = true, size_t copies = 3) {
    engine::SceneObject* step = s.h.world().createObject("step", s.stage);
    // The holder starts inactive so that the plate values and all three lists are filled in before
    // setActive(true) brings the board to life.
    engine::SceneObject* holder = step->addChild("sticker", false);
    auto* b = holder->addComponent<StickerGame>();
    b->bottomInfo.position = {400.f, 100.f};
    b->bottomInfo.size = {700.f, 120.f};
    b->bottomInfo.color = {0.95f, 0.9f, 0.8f, 1.f};
    const engine::Color red{0.9f, 0.3f, 0.3f, 1.f}, green{0.3f, 0.8f, 0.4f, 1.f},
        blue{0.3f, 0.5f, 0.9f, 1.f}, shadow{0.35f, 0.35f, 0.4f, 1.f};
    b->startInfo.infoList = {entry(kTrayA, 200, 60, "a", red), entry(kTrayB, 40, 40, "b", green),
                             entry(kTrayC, 40, 40, "c", blue)};
    b->startInfo.orderInLayer = 10;
    // B's copy is 80 wide against 40 on the tray, so its flight back has to shrink it, which the
    // fly-back test measures.
    b->moveInfo.infoList = {entry({}, 200, 60, "a", red), entry({}, 80, 40, "b", green),
                            entry({}, 40, 40, "c", blue)};
    b->moveInfo.infoList.resize(copies);
    b->moveInfo.orderInLayer = 30;
    b->endInfo.infoList = {entry(kOutlineA, 200, 60, "a_line", shadow),
                           entry(kOutlineB, 40, 40, "b_line", shadow)};
    b->endInfo.orderInLayer = 20;
    holder->setActive(true);
    b->successStickerEvent.add([this](int i) { events.push_back("success " + std::to_string(i)); });
    // `board` is read when the event fires, not when the listener is added, so it must point to
    // the current board before the first placement.
    b->successStickerEventWithGameObj.add([this](engine::SceneObject* o, int i) {
      bool copy = o == board->moveInfo.infoList[i].obj.get();
      events.push_back("success with " + std::string(copy ? "copy " : "other ") +
                       std::to_string(i));
    });
    b->endStickerEvent.add([this] { events.push_back("end"); });
    board = b;
    if (start) {
      b->setPlayEnable(true);
      s.h.seconds(0.1 + 1.0 + 0.05);  // the start, the plate's fade, and a little
    }
    return b;
  }

  // These three index without a bounds check: outline(2) is out of range because only A and B have
  // outlines, and so is copy(2) after make(true, 2).
  engine::SceneObject* tray(int i) { return board->startInfo.infoList[i].obj.get(); }
  engine::SceneObject* copy(int i) { return board->moveInfo.infoList[i].obj.get(); }
  engine::SceneObject* outline(int i) { return board->endInfo.infoList[i].obj.get(); }
  // The count covers the whole trace of the test, so a test with several touches compares it with
  // a value taken earlier.
  size_t clicks() { return s.h.trace().count("sound", {{"clip", "snd_click"}}); }
  int sparkles() { return static_cast<int>(host->panel->getComponentsInChildren<Effect>().size()); }
  // Drags sticker from `from` to `to` and lets go there.
  void drag(engine::Vec2 from, engine::Vec2 to) { s.h.drag(from, to, 0.2); }
};

TEST_F(StickerGameTest, CreationBuildsTheLayersAndStartFadesTheTrayIn) {
  make(false);
  // The goal is the number of outlines, not of tray stickers: two here, although three stickers
  // lie on the tray.
  EXPECT_EQ(board->_maxSuccessCnt, 2);
  // Object names count from one while the lists count from zero, so entry 2 is "start 3".
  EXPECT_EQ(board->object().find("startParent/start 3"), tray(2));
  EXPECT_EQ(board->object().find("moveParent/move 1"), copy(0));
  EXPECT_EQ(board->object().find("endParent/end 2"), outline(1));
  EXPECT_EQ(tray(0)->localScale().x, 0.f);
  EXPECT_FALSE(copy(0)->activeSelf());
  EXPECT_TRUE(outline(0)->activeInHierarchy()) << "outlines show from creation";
  auto* plate = board->_bottomObj->getComponent<engine::SpriteRenderer>();
  EXPECT_EQ(plate->color.a, 0.f);
  EXPECT_EQ(plate->sortingOrder, 0);
  ASSERT_TRUE(plate->sprite);
  // Scale 100 is natural size, hence the division: a sprite 350 wide would need scale 200 to cover
  // 700.
  EXPECT_NEAR(plate->sprite->rect().width * board->_bottomObj->localScale().x / 100.f, 700.f, 1e-3f)
      << "the layer sprite stretched over the plate's size";

  board->setPlayEnable(true);
  // This covers just the start delay: the stickers now have their full scale, but the one-second
  // fade is still running, so the tap below comes too early to count.
  s.h.seconds(0.1);
  EXPECT_EQ(tray(0)->localScale().x, 100.f);
  s.h.tap(kTrayA);
  EXPECT_EQ(clicks(), 0u) << "touches count once the plate has faded in";
  s.h.seconds(1.0);
  EXPECT_TRUE(board->_isStart);
  EXPECT_EQ(plate->color.a, 1.f);
  EXPECT_EQ(tray(1)->getComponent<engine::SpriteRenderer>()->color.a, 1.f);
}

TEST_F(StickerGameTest, ATouchPicksByRectangleThenByNearestCentre) {
  struct Case {
    const char* what;
    engine::Vec2 tap;
    int picked;  // -1: nothing
  };
  // B's centre is 30 from (290, 100) and A's is 90, so only the rectangle rule gives A. From (400,
  // 200) B is about 128 away, C about 189 and A about 224, so B is the only one in reach. At (320,
  // 250) B is exactly 150 away, and the radius is strict.
  const Case cases[] = {
      {"inside A's rectangle though B's centre is nearer", {290.f, 100.f}, 0},
      {"A's lower edge counts", {100.f, 70.f}, 0},
      {"A's upper edge does not: then the nearest, B", {300.f, 100.f}, 1},
      {"outside every rectangle, B within 150", {400.f, 200.f}, 1},
      {"exactly 150 from B picks nothing", {320.f, 250.f}, -1},
      {"far from everything", {900.f, 550.f}, -1},
  };
  make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = clicks();
    int sparklesBefore = sparkles();
    s.h.down(c.tap);
    s.h.frame();
    EXPECT_EQ(sparkles(), sparklesBefore + 1) << "the sparkle comes with every touch-down";
    EXPECT_EQ(board->_selectedIdx, c.picked);
    EXPECT_EQ(clicks(), before + (c.picked >= 0 ? 1 : 0));
    if (c.picked >= 0) {
      EXPECT_FALSE(tray(c.picked)->activeSelf());
      EXPECT_TRUE(copy(c.picked)->activeSelf());
      EXPECT_EQ(copy(c.picked)->localPosition().xy(), c.tap) << "under the finger at once";
    }
    s.h.up();
    // The flight back takes 0.1 s; the next case needs the sticker on the tray again, or the pick
    // would go to another one.
    s.h.seconds(0.2);  // back on the tray
  }

  // A placed sticker is no longer on the tray: a tap on its place finds the nearest other one.
  drag(kTrayA, kOutlineA);
  // B is 120 from A's place, inside the pick radius, and C is 360 away.
  s.h.down(kTrayA);
  s.h.frame();
  EXPECT_EQ(board->_selectedIdx, 1);
  s.h.up();
  s.h.frame();
}

TEST_F(StickerGameTest, ACopyPulsesWithinReachOfItsOutlineAndFliesBackFromElsewhere) {
  make();
  s.h.down(kTrayB);
  s.h.frame();
  // Exactly 100 from the outline still counts as within reach. The later move by half a unit in y
  // makes the distance about 100.001, which is already outside.
  s.h.move(kOutlineB + engine::Vec2{100.f, 0.f});
  s.h.frames(7);
  // The board keeps the in or out state in the copy's object name, so a lookup by its first name,
  // "move 2", no longer finds it; hold the reference from the list instead.
  EXPECT_EQ(copy(1)->name(), "in");
  EXPECT_TRUE(engine::isTweenRunning(StickerGame::MOVE_SCALE_ANIMATION));
  EXPECT_GT(copy(1)->localScale().x, 100.f);
  s.h.move(kOutlineB + engine::Vec2{100.f, 0.5f});
  s.h.frame();
  EXPECT_EQ(copy(1)->name(), "out");
  EXPECT_FALSE(engine::isTweenRunning(StickerGame::MOVE_SCALE_ANIMATION));
  EXPECT_EQ(copy(1)->localScale().x, 100.f);

  // Over A's outline B stays out: only its own outline counts.
  s.h.move(kOutlineA);
  s.h.frame();
  EXPECT_EQ(copy(1)->name(), "out");
  s.h.up();
  s.h.frames(6);  // the release, then five of the flight's six frames
  EXPECT_FALSE(tray(1)->activeSelf()) << "still flying";
  // The scale runs evenly from 100 to 50, so after five of six frames it is 100 - 50 x 5 / 6,
  // about 58.3.
  EXPECT_NEAR(copy(1)->localScale().x, 100.f + (50.f - 100.f) * 5.f / 6.f, 0.5f)
      << "shrinking to the tray sticker's size: 40 / 80 x 100";
  s.h.frame();
  EXPECT_TRUE(tray(1)->activeSelf()) << "back after 0.1 s";
  EXPECT_FALSE(copy(1)->activeSelf());
  EXPECT_EQ(copy(1)->localPosition().xy(), kTrayB);
  // The scale must return to 100 after the flight, or the next drag of B would begin with a
  // half-size copy.
  EXPECT_EQ(copy(1)->localScale().x, 100.f);
  EXPECT_TRUE(events.empty());
}

TEST_F(StickerGameTest, PlacementsRaiseTheirEventsInOrderAndTheBoardEndsOnce) {
  struct Case {
    StickerGame::EndType type;
    int endFrames;  // after the last placement
  };
  // At 60 frames a second, NORMAL is the one-second end wait plus the one-second fade, 120 frames;
  // FAST is the wait alone, 60.
  for (Case c : {Case{StickerGame::EndType::NORMAL, 120}, Case{StickerGame::EndType::FAST, 60}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    events.clear();
    make();
    board->setEndType(c.type);
    drag(kTrayB, kOutlineB);
    EXPECT_FALSE(outline(1)->activeSelf()) << "the outline goes at once";
    EXPECT_EQ(copy(1)->localPosition().xy(), kOutlineB);
    // A placed copy drops from order 30 to one above the outlines' 20, so it covers them but stays
    // below a copy being dragged.
    EXPECT_EQ(copy(1)->getComponent<engine::SpriteRenderer>()->sortingOrder, 21);
    EXPECT_TRUE(board->object().findChild("bling")) << "the sparkle over the outline";
    EXPECT_EQ(events, (std::vector<std::string>{"success 1", "success with copy 1"}));

    s.h.down(kTrayA);
    s.h.frame();
    // An offset of (30, 30) is about 42 from the outline's centre, so the drop counts without
    // being exact.
    s.h.move(kOutlineA + engine::Vec2{30.f, 30.f});
    s.h.frame();
    s.h.up();
    s.h.frame();
    EXPECT_FALSE(board->_isTouchEnable) << "touch off after the last outline";
    EXPECT_EQ(board->_selectedIdx, 0);
    s.h.tap(kTrayC);
    EXPECT_EQ(board->_selectedIdx, 0) << "further touches do nothing";
    // The tap's frames count towards the wait. Taken as two, down and up, they make 119 with the
    // 117 run here for NORMAL, and the single frame further down is the 120th, on which the end
    // event is due.
    s.h.frames(c.endFrames - 3);
    EXPECT_EQ(events.size(), 4u);
    auto* leftOver = tray(2)->getComponent<engine::SpriteRenderer>();
    if (c.type == StickerGame::EndType::NORMAL)
      EXPECT_LT(leftOver->color.a, 0.1f) << "the sticker without an outline fades with the plate";
    else
      EXPECT_EQ(leftOver->color.a, 1.f);
    s.h.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"success 1", "success with copy 1", "success 0",
                                                "success with copy 0", "end"}));
    // Six seconds outlast the 2 + 3 seconds before a first hint pulse, so a hint still scheduled
    // would show up here.
    s.h.seconds(6.0);
    EXPECT_EQ(events.size(), 5u) << "once";
    EXPECT_FALSE(engine::isTweenRunning(StickerGame::START_SCALE_ANIMATION)) << "no hint after";
    // The whole step goes before the next round, so that the finished board does not share touches
    // with the new one.
    s.h.world().destroy(board->object().parent());
    s.h.frame();
  }
}

TEST_F(StickerGameTest, TheHintPulsesFiveSecondsAfterAReleaseAndStopsAtTheNextTouch) {
  make();
  s.h.tap({900.f, 550.f});  // picks nothing and releases nothing: the hint from the start runs
  s.h.down(kTrayB);
  s.h.frame();
  s.h.up();
  s.h.frame();  // the release: the hint waits 2 s, then each sticker 3 s plus 0.1 s per one before
  // The first pulse is due about 300 frames after the release, and this stops just short of it.
  // Six more frames pass A's start but not B's at about 306; the six after that pass B's too.
  s.h.frames(298);
  EXPECT_EQ(tray(0)->localScale().x, 100.f);
  s.h.frames(6);
  EXPECT_GT(tray(0)->localScale().x, 100.f);
  EXPECT_EQ(tray(1)->localScale().x, 100.f) << "the second one pulses 0.1 s later";
  s.h.frames(6);
  EXPECT_GT(tray(1)->localScale().x, 100.f);

  s.h.down({900.f, 550.f});
  s.h.frame();
  EXPECT_TRUE(engine::isTweenRunning(StickerGame::START_SCALE_ANIMATION))
      << "a touch that picks nothing leaves the hint";
  s.h.up();
  s.h.frame();
  s.h.down(kTrayC);
  s.h.frame();
  EXPECT_FALSE(engine::isTweenRunning(StickerGame::START_SCALE_ANIMATION));
  // A's pulse lasts 0.4 s, or 24 frames, and is still under way here, so a scale of 100 shows that
  // stopping resets the stickers and does not merely freeze them.
  EXPECT_EQ(tray(0)->localScale().x, 100.f);
  // One log line for each of the two picks, B and C; the touches on empty space add none.
  EXPECT_EQ(s.h.trace().count("log", {{"text", "stopScaleAnimation"}}), 2u);
  s.h.up();
  s.h.frame();
}

TEST_F(StickerGameTest, AReleaseDuringAPauseStillPlacesTheStickerAndTheBoardEnds) {
  make();
  board->setEndType(StickerGame::EndType::FAST);
  drag(kTrayA, kOutlineA);
  Util& util = Util::getInstance();
  s.h.down(kTrayB);
  s.h.frame();
  // The copy must reach its outline before the pause, since the pump reports no moves while
  // paused.
  s.h.move(kOutlineB);
  s.h.frame();
  util.pauseAll();
  s.h.frame();
  s.h.up();
  // During the pause the pump only remembers the release, so the board still believes the finger
  // is down. The first pass after resuming hands the release over.
  s.h.frames(3);
  EXPECT_TRUE(board->_isBeginTouch);
  util.resumeAll(false);
  s.h.frame();
  EXPECT_FALSE(board->_isBeginTouch);
  EXPECT_EQ(board->_successCnt, 2);
  // With FAST the end follows the one-second wait directly, with no fade to sit through.
  s.h.seconds(1.0);
  EXPECT_EQ(events.back(), "end");
}

TEST_F(StickerGameTest, BrokenListsLeaveTheirStickersOnTheTray) {
  make(true, 2);  // C has no copy
  // B is 240 from this point, beyond the pick radius, so no neighbour is picked in C's stead.
  s.h.tap(kTrayC);
  EXPECT_EQ(clicks(), 0u) << "C cannot be picked";
  EXPECT_EQ(s.h.trace().count("log", {{"text",
                                       "StickerGame: content error: 2 copies for 3 stickers; the "
                                       "stickers without a copy cannot be picked"}}),
            1u);

  // A copy without a sprite flies back at scale 100.
  board->moveInfo.infoList[1].sprite = nullptr;
  s.h.down(kTrayB);
  s.h.frame();
  s.h.up();
  // The release frame and half of the six-frame flight: a shrinking copy would be visibly smaller
  // by now. The three frames below complete the flight.
  s.h.frames(4);
  EXPECT_EQ(copy(1)->localScale().x, 100.f);
  s.h.frames(3);
  EXPECT_TRUE(tray(1)->activeSelf());
}

TEST_F(StickerGameTest, HalfDoneBoardPicture) {
  // A person looks at sticker_board.png: the plate with B and C on it, A placed on its outline
  // and B's outline still empty.
  make();
  drag(kTrayA, kOutlineA);
  // Landing and the outline's fade take half a second each, so the picture is at rest, and the
  // hint is still seconds away.
  s.h.seconds(1.0);
  std::string path = (std::filesystem::current_path() / "sticker_board.png").string();
  // A failed screenshot ends the test here, so the path is recorded only for a picture that was
  // written.
  ASSERT_TRUE(s.h.world().service<engine::Renderer>().screenshot(path));
  ::testing::Test::RecordProperty("screenshot", path);
}

}  // namespace
