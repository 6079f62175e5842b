// The host template's generator (content/shared/game_scene.json) and its per-game table: every
// game of the catalogue has a row that builds, and a row that cannot serve its game fails the
// build with the fault named.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/game_catalogue.h"
#include "tools/packer/source_preprocessor.h"

namespace {

namespace fs = std::filesystem;

// Falls back to the working directory when the variable is not set, so the test then has to be
// started from the source root.
fs::path contentRoot() {
  const char* source = std::getenv("RUMO_SOURCE_DIR");
  return fs::path(source ? source : ".") / "content";
}

// The generator expanded for one key, under `root`; none with the error.
std::optional<packer::Value> expandHost(const fs::path& root, const std::string& key,
                                        std::string& error) {
  packer::SourcePreprocessor preprocessor(root.string());
  packer::Scope scope;
  // The same kind of include node a content file would hold, with the game's key as its one
  // argument.
  packer::Value include = {{"$include", "shared/game_scene.json"}, {"with", {{"key", key}}}};
  return preprocessor.expand(include, scope, "host.json", error);
}

TEST(GameSceneContentTest, EveryGameOfTheCatalogueHasAHostWithEnoughSlotsForItsCards) {
  for (int subject = 0; subject < GameCatalogue::kSubjectCount; ++subject) {
    for (int i = 0; i < GameCatalogue::gameCnt(subject); ++i) {
      std::string key = GameCatalogue::gameName(subject, i);
      std::string error;
      auto host = expandHost(contentRoot(), key, error);
      ASSERT_TRUE(host) << key << ": " << error;
      const auto& fields = (*host)["templates"]["GameScene"]["components"][0]["GameScene"];
      // Without a slot, showGetItemPopup would refuse every card of the game.
      EXPECT_GE(fields["cardSlotCnt"].get<int>(), 1) << key;
      EXPECT_FALSE(fields["cardSprList"].empty()) << key;
      // The host uses one card index for both lists, so the sounds are either absent altogether or
      // as many as the pictures.
      EXPECT_TRUE(fields["cardAudioList"].empty() ||
                  fields["cardAudioList"].size() == fields["cardSprList"].size())
          << key;
    }
  }
  std::string error;
  EXPECT_FALSE(expandHost(contentRoot(), "RepairNobody", error)) << "a key without a row";
}

TEST(GameSceneContentTest, ARowThatCannotServeItsGameFailsNamingTheFault) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("rumo_host_table_" + std::to_string(::getpid()));
  fs::create_directories(root / "shared");
  fs::copy_file(contentRoot() / "shared" / "game_scene.json", root / "shared" / "game_scene.json",
                fs::copy_options::overwrite_existing);
  struct Case {
    const char* row;
    const char* fault;  // "" when the row is fine
  };
  // The first row is the sound one. The second hands out 4 cards for 3 slots; the third has index
  // 4 while 4 pictures end at index 3; the fourth has as many slots as cards in one play, 11 each,
  // so what fails is the ending row's limit; the fifth asks for scale row 3.
  const Case cases[] = {
      {R"({"cards": 4, "maxCard": 3, "perPlay": 4, "slots": 4, "scale": 0, "sounds": true, "labels": []})",
       ""},
      {R"({"cards": 4, "maxCard": 3, "perPlay": 4, "slots": 3, "scale": 0, "sounds": true, "labels": []})",
       "fewer_card_slots_than_cards_in_one_play"},
      {R"({"cards": 4, "maxCard": 4, "perPlay": 4, "slots": 4, "scale": 0, "sounds": true, "labels": []})",
       "a_card_index_the_game_hands_out_has_no_picture"},
      {R"({"cards": 12, "maxCard": 11, "perPlay": 11, "slots": 11, "scale": 0, "sounds": false, "labels": []})",
       "more_card_slots_than_the_ending_row_holds"},
      {R"({"cards": 4, "maxCard": 3, "perPlay": 4, "slots": 4, "scale": 3, "sounds": true, "labels": []})",
       "cardScaleIdx_names_no_row_of_cardScale"},
  };
  for (const auto& c : cases) {
    // Replaces the table for each case. The stream is a temporary, so the file is written out and
    // closed at the end of this statement, before the generator reads it.
    std::ofstream(root / "shared" / "game_host_table.json") << "{\"JobTest\": " << c.row << "}";
    std::string error;
    auto host = expandHost(root, "JobTest", error);
    if (*c.fault == '\0') {
      EXPECT_TRUE(host) << error;
    } else {
      EXPECT_FALSE(host) << c.fault;
      // A failure alone is not enough: the error must name the expected fault, or a row rejected
      // for another reason would pass.
      EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
  }
  fs::remove_all(root);
}

}  // namespace
