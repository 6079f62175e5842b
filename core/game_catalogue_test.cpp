/*
 * Checks the catalogue's data against literal tables and its lookups against edge cases. The first
 * two tests fix the counts, the shared packs and the order of the keys, and check that a key
 * converts to its subject and index and back. The other two cover the music columns with their
 * exceptions and the choice of the next game with a fake download check. The tests share no state
 * and need no setup.
 */
#include "core/game_catalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(GameCatalogueTest, CategoriesCountsAndSharedPacks) {
  struct Row {
    int subject;
    const char* word;
    int count;
    const char* common;
    const char* first;
    const char* last;
  };
  const Row rows[] = {
      {0, "Rescue", 8, "rescue_common", "RescueCliff", "RescueFire"},
      {1, "Job", 8, "", "JobPolice", "JobTowTruck"},
      {2, "Repair", 10, "repair_common", "RepairRumo", "RepairTidra"},
      {3, "Popular", 10, "", "PopularRace", "PopularClock"},
      {4, "Habit", 8, "", "HabitWakeUp", "HabitArrangement"},
      {5, "Color", 10, "color_common", "ColorRed", "ColorBlack"},
      // Out of range: empty answers, never a crash.
      {-1, "", 0, "", "", ""},
      {6, "", 0, "", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.subject);
    EXPECT_EQ(GameCatalogue::categoryName(r.subject), r.word);
    EXPECT_EQ(GameCatalogue::gameCnt(r.subject), r.count);
    EXPECT_EQ(GameCatalogue::commonStr(r.subject), r.common);
    EXPECT_EQ(GameCatalogue::gameName(r.subject, 0), r.first);
    // With a count of 0 this asks for index -1 of a category that does not exist, which must still
    // answer "". For "Rescue" it asks for index 7, "RescueFire"; the next line asks for 8, one
    // past the end.
    EXPECT_EQ(GameCatalogue::gameName(r.subject, r.count - 1), r.count ? r.last : "");
    EXPECT_EQ(GameCatalogue::gameName(r.subject, r.count), "");
    EXPECT_EQ(GameCatalogue::gameName(r.subject, -1), "");
  }
}

TEST(GameCatalogueTest, FiftyFourDistinctKeysInIndexOrder) {
  const char* expected[] = {
      "RescueCliff",   "RescueConcrete",    "RescueSea",     "RescueLightning",  "RescueBrake",
      "RescueCave",    "RescueWell",        "RescueFire",    "JobPolice",        "JobFireTruck",
      "JobHelicopter", "JobHeavyEquipment", "JobDelivery",   "JobBus",           "JobCleanCar",
      "JobTowTruck",   "RepairRumo",        "RepairVelta",   "RepairBrix",       "RepairTazo",
      "RepairNubo",    "RepairTobbe",       "RepairGrubo",   "RepairKolt",       "RepairMurko",
      "RepairTidra",   "PopularRace",       "PopularForest", "PopularJump",      "PopularRescue",
      "PopularSpace",  "PopularTrain",      "PopularAlien",  "PopularTire",      "PopularFish",
      "PopularClock",  "HabitWakeUp",       "HabitCarWash",  "HabitFuel",        "HabitSleep",
      "HabitWashFace", "HabitBrush",        "HabitEat",      "HabitArrangement", "ColorRed",
      "ColorOrange",   "ColorYellow",       "ColorGreen",    "ColorBlue",        "ColorPurple",
      "ColorPink",     "ColorBrown",        "ColorWhite",    "ColorBlack"};
  // `at` runs through the flat list while the loops run through subjects and indexes, so
  // "JobPolice" must come up at position 8 as subject 1, index 0.
  size_t at = 0;
  for (int s = 0; s < GameCatalogue::kSubjectCount; ++s)
    for (int i = 0; i < GameCatalogue::gameCnt(s); ++i) {
      // Fatal, because a catalogue longer than the list would make the next line read past the
      // array.
      ASSERT_LT(at, std::size(expected));
      EXPECT_EQ(GameCatalogue::gameName(s, i), expected[at]);
      auto place = GameCatalogue::find(expected[at]);
      ASSERT_TRUE(place);
      EXPECT_EQ(place->subject, s);
      EXPECT_EQ(place->index, i);
      ++at;
    }
  EXPECT_EQ(at, std::size(expected));
  // A bare category word, a name with one letter too many and a different letter case find
  // nothing: the match is exact.
  EXPECT_FALSE(GameCatalogue::find("Rescue"));
  EXPECT_FALSE(GameCatalogue::find("RescueCliffs"));
  EXPECT_FALSE(GameCatalogue::find("rescuecliff"));
}

TEST(GameCatalogueTest, MusicColumnsAndExceptions) {
  struct Row {
    const char* key;
    const char* opening;
    const char* ending;
  };
  // The three Job exceptions open with bgm_chase, while "JobTowTruck" shows the category's own
  // bgm_cute. "HabitSleep" is the one row where the ending is the exception.
  const Row rows[] = {
      {"RescueBrake", "bgm_chase", "bgm_intro"},      {"JobPolice", "bgm_chase", "bgm_intro"},
      {"JobFireTruck", "bgm_chase", "bgm_intro"},     {"JobHelicopter", "bgm_chase", "bgm_intro"},
      {"JobHeavyEquipment", "bgm_cute", "bgm_intro"}, {"JobTowTruck", "bgm_cute", "bgm_intro"},
      {"RepairKolt", "bgm_idea", "bgm_intro"},        {"PopularClock", "bgm_sweet", "bgm_end"},
      {"HabitSleep", "bgm_vivid", "bgm_candy"},       {"HabitEat", "bgm_vivid", "bgm_intro"},
      {"ColorWhite", "bgm_play", "bgm_intro"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(GameCatalogue::bgmPath(r.key, true), std::string("Sound/Bgm/") + r.opening);
    EXPECT_EQ(GameCatalogue::bgmPath(r.key, false), std::string("Sound/Bgm/") + r.ending);
  }
  // An unknown key must give "" and not the bare folder, which could pass for a path.
  EXPECT_EQ(GameCatalogue::bgmPath("GameDemo", true), "");
  EXPECT_EQ(GameCatalogue::bgmPath("", false), "");
}

TEST(GameCatalogueTest, NextGameWrapsAndSkipsGamesThatNeedADownload) {
  struct Row {
    const char* name;
    int subject;
    const char* key;
    std::set<std::string> present;
    const char* next;
  };
  // "RepairVelta" is index 1: step 1 asks for "RepairBrix", which is absent, and step 2 gives
  // "RepairTazo" at index 3. "RescueCliff" has two present games, and the nearer index wins.
  const Row rows[] = {
      {"wraps to 0", 2, "RepairTidra", {"RepairRumo", "RepairVelta"}, "RepairRumo"},
      {"skips to 3", 2, "RepairVelta", {"RepairTazo"}, "RepairTazo"},
      {"the next in order", 0, "RescueCliff", {"RescueSea", "RescueConcrete"}, "RescueConcrete"},
      {"none present, first", 2, "RepairRumo", {}, "RepairRumo"},
      {"none present, middle", 5, "ColorBlue", {"ColorBlue"}, "ColorBlue"},
      {"key of another category", 1, "RepairRumo", {"JobBus"}, ""},
      {"unknown key", 1, "JobTrain", {"JobBus"}, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> asked;
    // Records the keys it is asked about, so the loop below can check that the current game was
    // skipped.
    auto needsDownload = [&](const std::string& key) {
      asked.push_back(key);
      return !r.present.contains(key);
    };
    EXPECT_EQ(GameCatalogue::nextGame(r.subject, r.key, needsDownload), r.next);
    for (const auto& k : asked) EXPECT_NE(k, r.key) << "the current game is never visited";
  }
}

}  // namespace
