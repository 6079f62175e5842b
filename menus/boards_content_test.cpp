// The boards as content carries them: the built pack "boardsdemo", whose check grid and sticker
// records come from the packer's generators, loads through the real path and both boards play.

#include <gtest/gtest.h>

#include <string>

#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "menus/board_test_scene.h"
#include "menus/sketch_game.h"
#include "menus/sticker_game.h"

namespace {

class BoardsContentTest : public ::testing::Test {
 protected:
  BoardTestScene s;
  std::shared_ptr<engine::Pack> pack;

  void SetUp() override {
    auto& content = s.h.world().service<engine::Content>();
    auto request = content.loadPack(std::string(RUMO_PACK_DIR) + "/boardsdemo", "boardsdemo");
    s.h.runUntil([&] { return request->done; }, 10);
    ASSERT_TRUE(request->pack) << request->error;
    pack = request->pack;
  }
  engine::SceneObject* place(const char* name) {
    auto templ = pack->findTemplate(name);
    return templ ? engine::instantiate(*templ, s.stage) : nullptr;
  }
};

TEST_F(BoardsContentTest, TheScratchBoardsGridFollowsItsCover) {
  engine::SceneObject* step = place("Sketch");
  ASSERT_TRUE(step);
  auto* board = step->find("sketch")->getComponent<SketchGame>();
  ASSERT_TRUE(board);
  // An ellipse over 600 x 400 in cells of 40: about pi / 4 of the 150 cells.
  size_t points = board->_checkPointList.size();
  EXPECT_GT(points, 100u);
  EXPECT_LT(points, 130u);
  EXPECT_EQ(board->_maxSuccessCnt, static_cast<int>(points) - 4);
  for (engine::Vec2 p : board->_checkPointList) {
    engine::Vec2 d{(p.x - 512.f) / 300.f, (p.y - 307.f) / 200.f};
    EXPECT_LE(d.x * d.x + d.y * d.y, 1.f) << "each point lies on the cover";
  }
  s.h.frame();
  board->setDrawEnable(true);
  s.h.drag({300.f, 307.f}, {724.f, 307.f}, 0.5);
  s.h.frame();
  EXPECT_GE(board->_curSuccessCnt, 10) << "a stroke across the middle row";
}

TEST_F(BoardsContentTest, TheStickerBoardsTrayAndOutlinesComeFromItsDescription) {
  engine::SceneObject* step = place("Sticker");
  ASSERT_TRUE(step);
  auto* board = step->find("sticker")->getComponent<StickerGame>();
  ASSERT_TRUE(board);
  ASSERT_EQ(board->startInfo.infoList.size(), 3u);
  ASSERT_EQ(board->endInfo.infoList.size(), 2u);
  EXPECT_EQ(board->startInfo.infoList[0].position, (engine::Vec2{180.f, 90.f}));
  EXPECT_EQ(board->endInfo.infoList[1].sprite->name(), "door_line");
  int placed = -1;
  board->successStickerEvent.add([&](int i) { placed = i; });
  board->setPlayEnable(true);
  s.h.seconds(1.2);
  s.h.drag({180.f, 90.f}, {540.f, 360.f}, 0.3);
  EXPECT_EQ(placed, 0);
}

}  // namespace
