// rumo in a real window, on a virtual X display: it opens, draws, takes a screenshot from its
// script and ends by itself. Skipped where Xvfb is not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/image/image_decoder.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Window, OpensUnderXvfbAndTakesAShot) {
  if (!fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "Xvfb is not installed";
  fs::path work = fs::temp_directory_path() / "rumo_window_test";
  fs::remove_all(work);
  fs::create_directories(work);
  {
    std::ofstream script(work / "window.txt");
    script << "@1 shot window\n+0.2 quit\n";
  }
  // Every path is ours; the audio goes to SDL's dummy driver, as the display has no sound.
  // Under the sanitizers the display's own libraries (D-Bus, the GL driver) leak at exit;
  // that is theirs, so the child's leak check is off.
  std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x800x24' '" +
                        std::string(RUMO_BINARY) + "' --data '" + (work / "data").string() +
                        "' --script '" + (work / "window.txt").string() + "' --screenshot-dir '" +
                        (work / "shots").string() + "' --trace '" +
                        (work / "trace.jsonl").string() + "' --seconds 5 > '" +
                        (work / "out.txt").string() + "' 2>&1";
  int status = std::system(command.c_str());
  ASSERT_EQ(status, 0) << readAll(work / "out.txt");
  std::string trace = readAll(work / "trace.jsonl");
  EXPECT_NE(trace.find("window open: 1024 x 614"), std::string::npos) << trace.substr(0, 2000);
  auto image = engine::ImageDecoder::decode(readAll(work / "shots" / "window.png"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1024);
  EXPECT_EQ(image->height, 614);
  fs::remove_all(work);
}

}  // namespace
