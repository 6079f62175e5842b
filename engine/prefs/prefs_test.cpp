/*
 * Checks the preferences at three levels: types and limits within one world, values read back by a
 * second world, and values left by a killed process. The disk tests share a fixture that gives
 * each test its own folder and removes it afterwards. Their second world starts with an empty map,
 * so what it reads must have come from the database.
 */
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "engine/files/data_folder.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// A data folder of its own per test, kept between the worlds that a test makes.
class PrefsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and the test name keeps tests within a run apart.
    dir_ = fs::temp_directory_path() /
           ("rumo-prefs-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that died before TearDown may have left under the same name.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  Prefs& open(World& world) {
    // The root must be set before Prefs is first asked for, because its constructor reads the root
    // once and opens the database there.
    world.service<DataFolder>().setRoot(dir_.string());
    return world.service<Prefs>();
  }
  fs::path dir_;
};

TEST(Prefs, TypesDefaultsAndLimits) {
  World world;
  auto& prefs = world.service<Prefs>();
  EXPECT_EQ(prefs.get("isKorean", -1), -1);
  EXPECT_EQ(prefs.get("moreInfoIcon", ""), "");
  EXPECT_FALSE(prefs.has("isKorean"));

  ASSERT_TRUE(prefs.set("isKorean", 1));
  ASSERT_TRUE(prefs.set("volume", 0.7f));
  ASSERT_TRUE(prefs.set("PopupTime", "1700000000123"));
  // Each key answers in its own type only; any other type reads the fallback.
  EXPECT_EQ(prefs.get("isKorean", -1), 1);
  // The fallback's type picks the overload: 2.5f asks for a float, finds an int and gets 2.5f
  // back.
  EXPECT_EQ(prefs.get("isKorean", 2.5f), 2.5f);
  EXPECT_EQ(prefs.get("isKorean", "none"), "none");
  EXPECT_EQ(prefs.get("volume", 0.f), 0.7f);
  EXPECT_EQ(prefs.get("volume", 3), 3);
  EXPECT_EQ(prefs.get("PopupTime", "0"), "1700000000123");
  EXPECT_EQ(prefs.get("PopupTime", 0), 0);

  // A later write of another type replaces the value and its type.
  ASSERT_TRUE(prefs.set("isKorean", "yes"));
  EXPECT_EQ(prefs.get("isKorean", -1), -1);
  EXPECT_EQ(prefs.get("isKorean", ""), "yes");

  EXPECT_TRUE(prefs.remove("isKorean"));
  EXPECT_FALSE(prefs.has("isKorean"));
  EXPECT_TRUE(prefs.remove("isKorean")) << "removing an absent key is no failure";

  // Both limits are tested at the last accepted size and one byte above it.
  EXPECT_TRUE(prefs.set(std::string(256, 'k'), 1));
  EXPECT_FALSE(prefs.set(std::string(257, 'k'), 1));
  EXPECT_FALSE(prefs.has(std::string(257, 'k')));
  EXPECT_TRUE(prefs.set("big", std::string(64 * 1024, 'v')));
  EXPECT_FALSE(prefs.set("big", std::string(64 * 1024 + 1, 'v')));
  EXPECT_EQ(prefs.get("big", "").size(), 64u * 1024u) << "a refused write changes nothing";

  EXPECT_EQ(world.trace().count("pref", {{"key", "PopupTime"}, {"value", "1700000000123"}}), 1u);
  // Two removals but one trace entry, since removing an absent key returns before tracing.
  EXPECT_EQ(world.trace().count("pref", {{"key", "isKorean"}, {"value", nullptr}}), 1u);
}

TEST_F(PrefsOnDisk, ValuesComeBackInTheNextRun) {
  // The explicit length keeps all four bytes; without it the string would end at the zero byte.
  std::string binary("a\0b\xff", 4);
  {
    // This world ends with the block, before the second one opens the same folder.
    World world;
    auto& prefs = open(world);
    prefs.set("autoplay_2", 1);
    prefs.set("scale", -1.25f);
    prefs.set("youtubeInfoKey", "https://example.invalid/v?x=1&y=한글");
    prefs.set(binary, binary);
    // Written and then removed, to show that the removal reaches the disk too.
    prefs.set("gone", 5);
    prefs.remove("gone");
    prefs.save();
  }
  World world;
  auto& prefs = open(world);
  EXPECT_EQ(prefs.get("autoplay_2", 0), 1);
  EXPECT_EQ(prefs.get("scale", 0.f), -1.25f);
  EXPECT_EQ(prefs.get("youtubeInfoKey", ""), "https://example.invalid/v?x=1&y=한글");
  EXPECT_EQ(prefs.get(binary, ""), binary);
  EXPECT_FALSE(prefs.has("gone"));
  EXPECT_TRUE(fs::exists(dir_ / Prefs::kFolder / "prefs.sqlite"));
}

TEST_F(PrefsOnDisk, AKilledProcessKeepsWhatItWrote) {
  // Forks before this test makes a world, so no SQLite connection is carried into the child.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    World world;
    auto& prefs = open(world);
    prefs.set("isCheckPrivacy", 1);
    prefs.set("PopupTime", "42");
    ::raise(SIGKILL);  // no destructor, no close: only what each write committed
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Proves that the child died by the signal; reaching _exit(3) would fail here.
  ASSERT_TRUE(WIFSIGNALED(status));
  World world;
  auto& prefs = open(world);
  EXPECT_EQ(prefs.get("isCheckPrivacy", 0), 1);
  EXPECT_EQ(prefs.get("PopupTime", "0"), "42");
}

}  // namespace
}  // namespace engine
