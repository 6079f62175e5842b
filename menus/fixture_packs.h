#pragma once
// What the menus' download tests share: packs built by the packer from small sources (one that
// carries the demo game under a real game key, or any sources under a pack name), each built
// once per test program in a folder of its own process (ctest runs programs side by side);
// and the content server's faults that every download must survive. Needs RUMO_CONTENT_DIR
// and the packer library.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/net/fake_http_transport.h"
#include "engine/ui/font.h"
#include "tools/packer/packer.h"

namespace fixture_packs {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A pack built from `sources` (file name -> JSON) under the content's shared files.
inline std::string buildPack(const std::string& file,
                             const std::map<std::string, std::string>& sources,
                             const engine::ui::Fonts& fonts) {
  namespace fs = std::filesystem;
  static std::map<std::string, std::string> built;
  if (auto it = built.find(file); it != built.end()) return it->second;
  fs::path root =
      fs::temp_directory_path() / ("rumo_menu_fixture_" + file + "_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "packs" / file);
  fs::create_directory_symlink(fs::path(RUMO_CONTENT_DIR) / "shared", root / "shared");
  for (const auto& [name, json] : sources) std::ofstream(root / "packs" / file / name) << json;
  packer::PlaceholderArt art(fonts);
  packer::Packer packer(root.string(), art);
  std::string error;
  packer.packAll((root / "out").string(), error);
  EXPECT_EQ(error, "");
  std::string bytes = readFile(root / "out" / "packs" / "aos" / file);
  fs::remove_all(root);
  return built[file] = bytes;
}

// A pack for a real game key that carries the demo game.
inline std::string fixturePack(const std::string& key, const engine::ui::Fonts& fonts) {
  std::string file;
  for (char c : key) file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto with = [&](const char* shared) {
    return std::string(R"({"$include": "shared/)") + shared + R"(", "with": {"key": ")" + key +
           "\"}}";
  };
  return buildPack(
      file, {{"game.json", with("demo_game.json")}, {"host.json", with("game_scene.json")}}, fonts);
}

// Answers that must each end in the network alert with no file stored.
struct NetworkFault {
  const char* name;
  engine::FakeHttpAnswer answer;
};
inline std::vector<NetworkFault> networkFaults() {
  engine::FakeHttpAnswer dropped;
  dropped.chunks = {"PK", "partial"};
  dropped.failure = engine::HttpError::Transport;
  engine::FakeHttpAnswer stall;
  stall.hang = true;
  return {
      {"404", {.status = 404, .body = "not here"}},
      {"500", {.status = 500, .body = "oops"}},
      {"dropped", dropped},
      {"stall", stall},
      {"not a pack", {.body = "hello"}},
  };
}

}  // namespace fixture_packs
