// The scratch board: what one stamp does to the cover's pixels, when strokes are erased, the
// check grid and its end, and the looping paint sound.

#include "menus/sketch_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "menus/board_test_scene.h"

namespace {

// A 200 x 100 opaque cover centred at design (300, 200), so it spans x 200..400, y 150..250; a
// 20 x 20 brush whose alpha runs 0, 0.5, 1 along its diagonals (so "lowered to 1 - beta", "left
// alone at beta 0" and "cleared" all show); check points one debug sprite (20 x 20) apart.
class SketchGameTest : public ::testing::Test {
 protected:
  static constexpr engine::Vec2 kCoverCentre{300.f, 200.f};
  static constexpr int kCoverW = 200, kCoverH = 100;

  BoardTestScene s;
  SketchGame* board = nullptr;

  static float brushAlpha(int x, int y) { return static_cast<float>((x + y) % 3) * 0.5f; }

  // Without a grid of its own the board gets one point far from every tap, so it never ends.
  SketchGame* make(std::vector<std::vector<bool>> columns = {{true}},
                   engine::Vec2 start = {900.f, 500.f}, int restCnt = 0) {
    engine::SceneObject* step = s.h.world().createObject("step", s.stage);
    engine::SceneObject* color = step->addChild("color");
    color->setLocalPosition(kCoverCentre);
    auto* picture = color->addComponent<engine::SpriteRenderer>();
    picture->sortingOrder = 5;
    engine::SceneObject* holder = step->addChild("sketch", false);
    auto* b = holder->addComponent<SketchGame>();
    b->sourceDarkTex = BoardTestScene::flat(kCoverW, kCoverH, {0.1f, 0.1f, 0.2f, 1.f}, "dark");
    b->maskTex = BoardTestScene::texture(
        20, 20,
        [](int x, int y) {
          return engine::Color{1, 1, 1, brushAlpha(x, y)};
        },
        "brush");
    b->colorObj = color;
    b->darkPosition = kCoverCentre;
    b->debugSpr = BoardTestScene::sprite(20, 20, {1, 0, 0, 1}, "check");
    b->checkInfo.startPosition = start;
    for (auto& column : columns) b->checkInfo.checkArr.push_back({std::move(column)});
    b->restCnt = restCnt;
    holder->setActive(true);
    s.h.frame();  // its first frame puts the cover up
    b->setDrawEnable(true);
    board = b;
    return b;
  }

  float coverAlpha(int x, int y) const { return board->_darkTex->getPixel(x, y).a; }
  // What the drawn cover shows (the applied pixels, not the working copy).
  float drawnAlpha(int x, int y) const {
    const uint8_t* px = board->_darkTex->drawnPixels();
    return px[(static_cast<size_t>(y) * kCoverW + x) * 4 + 3] / 255.f;
  }
  int sounds(const char* ev, engine::Json match = engine::Json::object()) {
    return static_cast<int>(s.h.trace().count(ev, match));
  }
};

TEST_F(SketchGameTest, OneTapErasesOneStampClippedToTheCover) {
  // Each tap lands at p; the stamp sits at p + 0.01 with the brush's lower-left corner at
  // truncated (p - cover origin - 10). Blocks below are in cover pixels, with the brush pixel
  // their lower-left corner takes.
  struct Case {
    const char* what;
    engine::Vec2 tap;
    int x, y, w, h;  // the erased block; w = 0: nothing changes
    int brushX, brushY;
  };
  const Case cases[] = {
      {"inside", {250.3f, 180.3f}, 40, 20, 20, 20, 0, 0},
      {"half off the left edge", {200.3f, 180.3f}, 0, 20, 10, 20, 9, 0},
      {"off the top-right corner", {399.3f, 249.3f}, 189, 89, 10, 10, 0, 0},
      {"wholly off to the left", {150.3f, 180.3f}, 0, 0, 0, 0, 0, 0},
      {"touching the right edge only", {409.99f, 200.f}, 0, 0, 0, 0, 0, 0},
      {"below the bottom", {300.f, 120.f}, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make();
    s.h.tap(c.tap);
    for (int y = 0; y < kCoverH; ++y) {
      for (int x = 0; x < kCoverW; ++x) {
        bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        float beta = inside ? brushAlpha(x - c.x + c.brushX, y - c.y + c.brushY) : 0.f;
        float expected = beta > 0.f ? 1.f - beta : 1.f;
        ASSERT_NEAR(drawnAlpha(x, y), expected, 1.5f / 255.f) << x << ", " << y;
      }
    }
    s.h.world().destroy(board->object().parent());
    s.h.frame();
  }
}

TEST_F(SketchGameTest, AStrokeTakenInOneFrameIsErasedInTheNext) {
  make();
  s.h.down({250.3f, 180.3f});
  s.h.frame();
  EXPECT_EQ(board->_drawPositionList.size(), 1u) << "queued by the press";
  EXPECT_EQ(drawnAlpha(45, 25), 1.f);
  EXPECT_EQ(coverAlpha(45, 25), 1.f);
  s.h.frame();
  EXPECT_TRUE(board->_drawPositionList.empty());
  EXPECT_LT(drawnAlpha(45, 25), 1.f) << "erased and applied by the next frame's pass";

  // A stroke erases along its whole path, its stamps a fifth of the brush apart.
  s.h.move({350.3f, 180.3f});
  s.h.frame();
  s.h.frame();
  for (int x = 40; x < 160; x += 7) EXPECT_LT(drawnAlpha(x, 30), 1.f) << x;
  EXPECT_EQ(drawnAlpha(175, 30), 1.f) << "past the stroke's end";
  s.h.up();
  s.h.frame();
}

TEST_F(SketchGameTest, TheEndComesWithTheNeededPointOnce) {
  // Ten points in a row, 20 apart from (210, 200); each tap on one collects it.
  struct Case {
    int points, restCnt, needed;
  };
  const Case cases[] = {{10, 2, 8}, {10, 0, 10}, {3, 3, 1}, {3, 7, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points, restCnt " << c.restCnt);
    std::vector<std::vector<bool>> columns(static_cast<size_t>(c.points), std::vector<bool>{true});
    make(columns, {210.f, 200.f}, c.restCnt);
    int ends = 0;
    board->endSketchEvent.add([&] { ++ends; });
    for (int i = 0; i < c.points; ++i) {
      s.h.tap({210.f + 20.f * static_cast<float>(i), 200.f});
      EXPECT_EQ(ends, i + 1 >= c.needed ? 1 : 0) << "after tap " << i + 1;
    }
    EXPECT_EQ(board->_curSuccessCnt, c.needed) << "drawing stopped at the end";
    EXPECT_FALSE(board->_isPlayEnable);
    s.h.world().destroy(board->object().parent());
    s.h.frame();
  }
}

TEST_F(SketchGameTest, WithoutClearTheBoardRubsOnAfterItsOnlyEnd) {
  make({{true}, {true}, {true}}, {210.f, 200.f}, 1);
  board->setIsClear(false);
  int ends = 0;
  board->endSketchEvent.add([&] { ++ends; });
  for (int i = 0; i < 3; ++i) s.h.tap({210.f + 20.f * static_cast<float>(i), 200.f});
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(board->_curSuccessCnt, 3) << "collecting goes on, without a second event";
  EXPECT_TRUE(board->_isPlayEnable);
  EXPECT_LT(drawnAlpha(50, 50), 1.f) << "the tap after the end still erased";
}

TEST_F(SketchGameTest, OnePieceCollectsOnePointAnEmptyGridEndsOnTheFirstStroke) {
  // Two points 5 apart, both within reach of the one sample of a tap.
  make({{true}}, {300.f, 200.f});
  board->checkInfo = {};
  board->_checkPointList = {{300.f, 200.f}, {305.f, 200.f}};
  board->_maxSuccessCnt = 2;
  s.h.tap({302.f, 200.f});
  EXPECT_EQ(board->_curSuccessCnt, 1);
  ASSERT_EQ(board->_checkPointList.size(), 1u);
  EXPECT_EQ(board->_checkPointList[0], (engine::Vec2{305.f, 200.f})) << "the first in grid order";
  s.h.tap({302.f, 200.f});
  EXPECT_EQ(board->_curSuccessCnt, 2);

  s.h.world().destroy(board->object().parent());
  make({});
  int ends = 0;
  board->endSketchEvent.add([&] { ++ends; });
  s.h.tap({100.f, 100.f});
  EXPECT_EQ(ends, 1);
}

TEST_F(SketchGameTest, ThePaintSoundLoopsWhileTheFingerIsDown) {
  make();
  s.h.down({250.f, 200.f});
  s.h.frame();
  int id = board->_sndId;
  EXPECT_NE(id, -1);
  EXPECT_EQ(sounds("sound", {{"clip", "snd_paint"}, {"loop", true}, {"volume", 1.f}}), 1);
  s.h.frames(3);
  s.h.up();
  s.h.frame();
  EXPECT_EQ(board->_sndId, -1);
  EXPECT_EQ(sounds("sound_stop"), 1);

  // Switching drawing off mid-stroke silences it at once; the stroke itself stays.
  s.h.down({250.f, 200.f});
  s.h.frame();
  board->setDrawEnable(false);
  EXPECT_EQ(board->_sndId, -1);
  s.h.frame();
  EXPECT_EQ(sounds("sound_stop"), 2);
  EXPECT_TRUE(board->_isBeginTouch);
  s.h.up();
  s.h.frame();
}

TEST_F(SketchGameTest, AReleaseMissedDuringAPauseEndsTheStrokeAndItsSound) {
  make();
  Util& util = Util::getInstance();
  s.h.down({250.f, 200.f});
  s.h.frame();
  ASSERT_NE(board->_sndId, -1);
  util.pauseAll();
  s.h.frame();
  s.h.up();
  s.h.frames(2);
  util.resumeAll(false);
  s.h.frame();
  EXPECT_FALSE(board->_isBeginTouch);
  EXPECT_EQ(board->_sndId, -1);
  EXPECT_EQ(sounds("sound_stop"), 1);

  // The next stroke starts its own loop, and only one.
  s.h.down({260.f, 200.f});
  s.h.frame();
  EXPECT_NE(board->_sndId, -1);
  EXPECT_EQ(sounds("sound", {{"clip", "snd_paint"}}), 2);
}

TEST_F(SketchGameTest, TheCoverSitsAboveThePictureAndClearRemovesOnlyIt) {
  make({{true}, {true}}, {210.f, 200.f});
  engine::SceneObject* mask = board->_darkObj.get();
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->name(), "mask");
  EXPECT_EQ(mask->parent()->name(), "step");
  EXPECT_EQ(mask->localPosition().xy(), kCoverCentre);
  auto* renderer = mask->getComponent<engine::SpriteRenderer>();
  EXPECT_EQ(renderer->sortingOrder, 6) << "one above the picture's 5";
  EXPECT_EQ(renderer->sprite->unitSize() * 100.f, (engine::Vec2{200.f, 100.f}));
  board->setClear();
  EXPECT_FALSE(board->_darkObj);
  EXPECT_EQ(board->_checkPointList.size(), 2u);
  EXPECT_EQ(board->_maxSuccessCnt, 2);
}

TEST(SketchGamePicture, HalfRubbedBoard) {
  // A person looks at sketch_board.png: a coloured picture half uncovered by two strokes.
  BoardTestScene s;
  engine::SceneObject* step = s.h.world().createObject("step", s.stage);
  engine::SceneObject* color = step->addChild("color");
  color->setLocalPosition(engine::Vec2{512.f, 307.f});
  color->setLocalScale(100.f);
  auto* picture = color->addComponent<engine::SpriteRenderer>();
  picture->sprite = engine::Sprite::whole(
      BoardTestScene::texture(
          600, 400,
          [](int x, int y) {
            return engine::Color{x / 600.f, 0.4f + 0.4f * (y / 400.f), 1.f - x / 600.f, 1.f};
          },
          "picture"),
      {0.5f, 0.5f}, 100.f, "picture");
  engine::SceneObject* holder = step->addChild("sketch", false);
  auto* board = holder->addComponent<SketchGame>();
  board->sourceDarkTex = BoardTestScene::flat(600, 400, {0.15f, 0.15f, 0.2f, 1.f}, "dark");
  board->maskTex = BoardTestScene::texture(
      48, 48,
      [](int x, int y) {
        float d = std::hypot(x - 23.5f, y - 23.5f) / 24.f;
        return engine::Color{1, 1, 1, d < 1.f ? 1.f - d * d * d : 0.f};
      },
      "brush");
  board->colorObj = color;
  board->darkPosition = {512.f, 307.f};
  board->debugSpr = BoardTestScene::sprite(40, 40, {1, 1, 1, 1}, "check");
  board->checkInfo.startPosition = {232.f, 487.f};
  board->checkInfo.checkArr.assign(15, {std::vector<bool>(10, true)});
  holder->setActive(true);
  s.h.frame();
  board->setDrawEnable(true);
  s.h.drag({230.f, 420.f}, {790.f, 300.f}, 0.5);
  s.h.drag({240.f, 200.f}, {600.f, 250.f}, 0.4);
  s.h.frame();
  EXPECT_GT(board->_curSuccessCnt, 10);
  EXPECT_LT(board->_curSuccessCnt, board->_maxSuccessCnt);

  std::string path = (std::filesystem::current_path() / "sketch_board.png").string();
  ASSERT_TRUE(s.h.world().service<engine::Renderer>().screenshot(path));
  ::testing::Test::RecordProperty("screenshot", path);
}

}  // namespace
