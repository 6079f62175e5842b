/*
 * Tests the two board generators directly and then through a whole packer build. The direct tests
 * use small pictures made in memory and descriptions parsed from JSON text, so the expected points
 * can be worked out by hand. The last test writes a pack to a temporary directory, builds it and
 * reads the expanded template back from the packed manifest, then breaks the directive to check
 * the full message.
 */
#include "tools/packer/board_generators.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/world.h"
#include "engine/ui/font.h"
#include "tools/packer/packer.h"

namespace packer {
namespace {

// An 8 x 6 picture whose pixel alpha `alpha(x, y)` gives (bottom row first).
template <class Fn>
engine::Image picture(Fn alpha) {
  // The loops below append row 0 first, so y = 0 is the bottom row, the order `checkGrid` reads.
  engine::Image image;
  image.width = 8;
  image.height = 6;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      image.rgba.insert(image.rgba.end(), {0, 0, 0, static_cast<uint8_t>(alpha(x, y))});
  return image;
}

// Unwraps the "arr" objects into plain nested vectors, so that a whole grid can be compared in one
// expectation.
std::vector<std::vector<bool>> columns(const Value& grid) {
  std::vector<std::vector<bool>> out;
  for (const auto& column : grid["checkArr"]) out.push_back(column["arr"].get<std::vector<bool>>());
  return out;
}

TEST(BoardGenerators, TheCheckGridFollowsTheCoversOpaquePixels) {
  struct Case {
    const char* what;
    engine::Image cover;
    float alpha;
    std::vector<std::vector<bool>> expected;  // columns left to right, rows top to bottom
  };
  // With a spacing of 2, the 8 x 6 picture is sampled at x = 1, 3, 5, 7 and at y = 5, 3, 1. So "x
  // < 4" fills two columns, "y >= 4" reaches only the first row, and "x < 2" only the first
  // column. An alpha of 127 is 0.498, which fails at 0.5 and passes at 0.4.
  const Case cases[] = {
      {"the left half opaque",
       picture([](int x, int) { return x < 4 ? 255 : 0; }),
       0.5f,
       {{true, true, true}, {true, true, true}, {false, false, false}, {false, false, false}}},
      {"the top row opaque",
       picture([](int, int y) { return y >= 4 ? 255 : 0; }),
       0.5f,
       {{true, false, false}, {true, false, false}, {true, false, false}, {true, false, false}}},
      {"half transparent, under the threshold",
       picture([](int x, int) { return x < 2 ? 255 : 127; }),
       0.5f,
       {{true, true, true}, {false, false, false}, {false, false, false}, {false, false, false}}},
      {"half transparent, over a lower one",
       picture([](int, int) { return 127; }),
       0.4f,
       {{true, true, true}, {true, true, true}, {true, true, true}, {true, true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto grid = BoardGenerators::checkGrid(c.cover, {{100.f, 50.f}, {2.f, 2.f}, c.alpha});
    ASSERT_TRUE(grid);
    // The top-left cell's centre: 100 - 8 / 2 + 1, 50 + 6 / 2 - 1.
    EXPECT_EQ((*grid)["startPosition"], Value::array({97.f, 52.f}));
    EXPECT_EQ(columns(*grid), c.expected);
  }
  EXPECT_FALSE(BoardGenerators::checkGrid(picture([](int, int) { return 0; }),
                                          {{0.f, 0.f}, {2.f, 2.f}, 0.5f}))
      << "a grid without a point would end the board on the first stroke";
}

TEST(BoardGenerators, TheStickerBoardSpreadsTheTrayAndPlacesTheOutlines) {
  std::string error;
  // Three stickers but two outlines, so "light" is the one that has no place on the board.
  auto board = BoardGenerators::stickerBoard(Value::parse(R"({
      "stickers": ["wheel", "door", "light"], "outlines": [[600, 400], [800, 380]],
      "tray": {"position": [400, 90], "size": [600, 120], "color": "#f0e6d2"},
      "orderInLayer": 10})"),
                                             error);
  ASSERT_TRUE(board) << error;
  EXPECT_EQ((*board)["bottomInfo"], Value::parse(R"({"position": [400.0, 90.0],
      "size": [600.0, 120.0], "orderInLayer": 10, "color": "#f0e6d2"})"));
  // The tray spans 100 to 700, so each of three parts is 200 wide and their middles are 200, 400
  // and 600.
  EXPECT_EQ((*board)["startInfo"], Value::parse(R"({"infoList": [
      {"sprite": "wheel", "position": [200.0, 90.0]}, {"sprite": "door", "position": [400.0, 90.0]},
      {"sprite": "light", "position": [600.0, 90.0]}], "orderInLayer": 12})"));
  // All three stickers have a copy, including the one without an outline.
  EXPECT_EQ((*board)["moveInfo"]["infoList"].size(), 3u);
  EXPECT_EQ((*board)["moveInfo"]["orderInLayer"], 20);
  EXPECT_EQ((*board)["endInfo"], Value::parse(R"({"infoList": [
      {"sprite": "wheel_line", "position": [600.0, 400.0]},
      {"sprite": "door_line", "position": [800.0, 380.0]}], "orderInLayer": 11})"));

  // In order: more outlines than stickers, no stickers at all, an outline with one coordinate, a
  // tray without a position, and an unknown key.
  const char* faults[] = {
      R"({"stickers": ["a"], "outlines": [[1, 2], [3, 4]], "tray": {"position": [0, 0], "size": [1, 1]}})",
      R"({"stickers": [], "outlines": [], "tray": {"position": [0, 0], "size": [1, 1]}})",
      R"({"stickers": ["a"], "outlines": [[1]], "tray": {"position": [0, 0], "size": [1, 1]}})",
      R"({"stickers": ["a"], "outlines": [], "tray": {"size": [1, 1]}})",
      R"({"stickers": ["a"], "outlines": [], "tray": {"position": [0, 0], "size": [1, 1]}, "x": 1})",
  };
  for (const char* fault : faults) {
    // Cleared each time, so that a message left by the previous description cannot satisfy the
    // check below.
    error.clear();
    EXPECT_FALSE(BoardGenerators::stickerBoard(Value::parse(fault), error)) << fault;
    EXPECT_FALSE(error.empty()) << fault;
  }
}

TEST(BoardGenerators, ThePackerExpandsThemInTemplatesAndNamesTheirFaults) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of one another's directories.
  fs::path root = fs::temp_directory_path() / ("rumo_board_generators_" + std::to_string(getpid()));
  fs::remove_all(root);
  // Rewrites the whole pack file around the given templates; the texture "dark" stays the same for
  // both builds.
  auto write = [&](const std::string& templates) {
    fs::create_directories(root / "packs/board");
    std::ofstream(root / "packs/board/board.json") << R"({
      "textures": {"dark": {"size": [40, 20], "shape": "ellipse", "readable": true}},
      "templates": )" + templates + "}";
  };
  // Declared before the art and the packer, so it is destroyed after them.
  engine::World world;
  PlaceholderArt art{world.service<engine::ui::Fonts>()};
  Packer packer(root.string(), art);

  write(R"({"Sketch": {"components": [{"SketchGame": {
      "checkInfo": {"@checkGrid": {"cover": "dark", "centre": [512, 307], "spacing": [5, 5]}}}}]}})");
  std::string error;
  auto files = packer.build("packs/board", error);
  ASSERT_TRUE(files) << error;
  Value manifest = Value::parse(files->at("pack.json"));
  const Value& grid = manifest["templates"]["Sketch"]["components"][0]["SketchGame"]["checkInfo"];
  // The cover is 40 x 20 around (512, 307): 512 - 20 + 2.5 and 307 + 10 - 2.5.
  EXPECT_EQ(grid["startPosition"], Value::array({494.5f, 314.5f}));
  // An ellipse over 40 x 20 in cells of 5: its corners stay out, its middle column is in.
  auto cells = columns(grid);
  ASSERT_EQ(cells.size(), 8u);
  EXPECT_EQ(cells[0].front(), false);
  EXPECT_EQ(cells[0].back(), false);
  // Column 4 samples 2.5 right of the centre, where even the outermost rows, 7.5 from the middle,
  // lie inside the ellipse: 0.016 + 0.563 is below 1. For a corner cell the sum is 0.766 + 0.563,
  // which is outside.
  EXPECT_EQ(cells[4], (std::vector<bool>{true, true, true, true}));

  write(R"({"Sketch": {"components": [{"SketchGame": {
      "checkInfo": {"@checkGrid": {"cover": "light", "centre": [0, 0], "spacing": [10, 10]}}}}]}})");
  EXPECT_FALSE(packer.build("packs/board", error));
  // The text is matched whole because each level adds its part: the pack, the path within the
  // templates, the directive, and the reason from the cover lookup.
  EXPECT_EQ(error,
            "packs/board: templates Sketch.components[0].SketchGame.checkInfo: @checkGrid: the "
            "cover light is not a texture of this pack");
  fs::remove_all(root);
}

}  // namespace
}  // namespace packer
