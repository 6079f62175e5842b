/*
 * Checks DataFolder against the real file system: which names it accepts, that writes replace
 * whole files, what is left after a failure, and who removes the root folder. The fixture tests
 * never call setRoot(), so each works in its own temporary folder that goes with its World. The
 * last test builds its Worlds itself, because it has to look at the disk after they are gone.
 */
#include "engine/files/data_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {
namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
 protected:
  // Must stay above folder, which is a reference to a service that this world owns.
  World world;
  DataFolder& folder = world.service<DataFolder>();
};

TEST_F(DataFolderTest, NamesAreSingleComponents) {
  struct Case {
    // A std::string rather than a C string, because the case with an inner NUL needs its length of
    // 3; cut at the NUL it would be "a", a valid name.
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {"repairrumo", true},
      {"pic.png", true},
      {"repair_common", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a..b", false},
      {"a/b", false},
      {"/etc", false},
      {"a\\b", false},
      {std::string("a\0b", 3), false},
      {"line\nbreak", false},
      {"tab\t", false},
      {std::string(255, 'x'), true},
      {std::string(256, 'x'), false},
      {"pack.part", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataFolder::validName(c.name), c.valid) << '"' << c.name << '"';
    if (!c.valid) {
      EXPECT_FALSE(folder.writeAll(c.name, "x")) << c.name;
      EXPECT_FALSE(folder.exists(c.name));
      EXPECT_FALSE(folder.readAll(c.name));
      EXPECT_FALSE(folder.remove(c.name));
    }
  }
  // Nothing was touched by the refused names.
  EXPECT_TRUE(fs::is_empty(folder.root()));
}

TEST_F(DataFolderTest, WriteReadReplaceRemove) {
  EXPECT_FALSE(folder.exists("pack"));
  EXPECT_FALSE(folder.readAll("pack"));
  // The explicit length keeps the NUL and the four bytes after it, so the read below proves that
  // content is treated as binary.
  std::string bytes("zip\0data", 8);
  ASSERT_TRUE(folder.writeAll("pack", bytes));
  EXPECT_TRUE(folder.exists("pack"));
  EXPECT_EQ(folder.readAll("pack"), bytes);
  // Shorter than the 8 bytes before it, so any leftover tail of the old content would show in the
  // next read.
  ASSERT_TRUE(folder.writeAll("pack", "new"));
  EXPECT_EQ(folder.readAll("pack"), "new");
  ASSERT_TRUE(folder.writeAll("empty", ""));
  EXPECT_EQ(folder.readAll("empty"), "");
  EXPECT_TRUE(folder.remove("pack"));
  EXPECT_FALSE(folder.exists("pack"));
  EXPECT_FALSE(folder.remove("pack"));
  EXPECT_FALSE(fs::exists(folder.root() + "/pack.part"));
}

TEST_F(DataFolderTest, FailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(folder.writeAll("pic.png", "old"));
  // The temporary file cannot be made: a folder stands in its way.
  fs::create_directory(folder.root() + "/pic.png.part");
  // Fails on opening, before any byte is written, so beginWrite() already returns nullopt.
  EXPECT_FALSE(folder.writeAll("pic.png", "new"));
  EXPECT_EQ(folder.readAll("pic.png"), "old");
  fs::remove(folder.root() + "/pic.png.part");

  // The rename fails: the final name is a folder. The temporary file goes.
  fs::create_directories(folder.root() + "/busy/inside");
  // Here writing and syncing succeed and only the last step fails, which tests the clean-up inside
  // commit().
  EXPECT_FALSE(folder.writeAll("busy", "new"));
  EXPECT_FALSE(fs::exists(folder.root() + "/busy.part"));
  // The folder is still there, but exists() counts only regular files.
  EXPECT_FALSE(folder.exists("busy"));

  // A piecewise write dropped before commit leaves nothing behind.
  {
    auto file = folder.beginWrite("pic.png");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->write("half"));
    EXPECT_TRUE(fs::exists(folder.root() + "/pic.png.part"));
  }
  EXPECT_FALSE(fs::exists(folder.root() + "/pic.png.part"));
  EXPECT_EQ(folder.readAll("pic.png"), "old");
}

TEST(DataFolderRoot, StalePartsGoAtStartAndTheTemporaryRootWithTheWorld) {
  std::string temporary;
  {
    World world;
    // Copied, because root() returns a reference to a member that dies with the world.
    temporary = world.service<DataFolder>().root();
    EXPECT_TRUE(fs::is_directory(temporary));
  }
  EXPECT_FALSE(fs::exists(temporary)) << "a stand-in folder goes with its world";

  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("rumo-files-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "repairrumo") << "kept";
  std::ofstream(dir / "repairrumo.part") << "torn";
  {
    World world;
    auto& folder = world.service<DataFolder>();
    folder.setRoot((dir / "sub").string());  // created on first use
    // Replaces "sub" before anything has asked for the root, so that folder is never made.
    folder.setRoot(dir.string());
    // This first read triggers the sweep that deletes the ".part" file checked next.
    EXPECT_EQ(folder.readAll("repairrumo"), "kept");
    EXPECT_FALSE(fs::exists(dir / "repairrumo.part"));
  }
  EXPECT_TRUE(fs::exists(dir / "repairrumo")) << "a folder the program names is never removed";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
