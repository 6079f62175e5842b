/*
 * Answers from one constant table, with no state that changes between calls. Lookups by subject
 * pass through a bounds check that logs and gives null, which they turn into an empty string or 0.
 * Lookups by key first split the key back into subject and index, then read the same table. A
 * game's position in its list is its index, so reordering the table renumbers games.
 */
#include "core/game_catalogue.h"

#include <array>
#include <vector>

#include "engine/log/log.h"

namespace {

struct Category {
  const char* word;
  std::vector<const char*> names;
  const char* commonPack;
  const char* opening;  // the category's opening music, unless a game has its own
  const char* ending;
};

// Built on first use and kept until the program ends, so pointers and references into the table
// stay valid.
const std::array<Category, GameCatalogue::kSubjectCount>& categories() {
  static const std::array<Category, GameCatalogue::kSubjectCount> table{{
      {"Rescue",
       {"Cliff", "Concrete", "Sea", "Lightning", "Brake", "Cave", "Well", "Fire"},
       "rescue_common",
       "bgm_chase",
       "bgm_intro"},
      {"Job",
       {"Police", "FireTruck", "Helicopter", "HeavyEquipment", "Delivery", "Bus", "CleanCar",
        "TowTruck"},
       "",
       "bgm_cute",
       "bgm_intro"},
      {"Repair",
       {"Rumo", "Velta", "Brix", "Tazo", "Nubo", "Tobbe", "Grubo", "Kolt", "Murko", "Tidra"},
       "repair_common",
       "bgm_idea",
       "bgm_intro"},
      {"Popular",
       {"Race", "Forest", "Jump", "Rescue", "Space", "Train", "Alien", "Tire", "Fish", "Clock"},
       "",
       "bgm_sweet",
       "bgm_end"},
      {"Habit",
       {"WakeUp", "CarWash", "Fuel", "Sleep", "WashFace", "Brush", "Eat", "Arrangement"},
       "",
       "bgm_vivid",
       "bgm_intro"},
      {"Color",
       {"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Pink", "Brown", "White", "Black"},
       "color_common",
       "bgm_play",
       "bgm_intro"},
  }};
  return table;
}

// The games whose music differs from their category's.
struct MusicException {
  const char* key;
  bool isOpening;
  const char* clip;
};
constexpr MusicException kMusicExceptions[] = {
    {"JobPolice", true, "bgm_chase"},
    {"JobFireTruck", true, "bgm_chase"},
    {"JobHelicopter", true, "bgm_chase"},
    {"HabitSleep", false, "bgm_candy"},
};

// `asker` is the public method's name for the log line. A null result has already been logged, so
// callers only choose their empty value.
const Category* category(int subject, const char* asker) {
  if (subject < 0 || subject >= GameCatalogue::kSubjectCount) {
    engine::log(std::string(asker) + ": no category " + std::to_string(subject));
    return nullptr;
  }
  return &categories()[static_cast<size_t>(subject)];
}

}  // namespace

std::string GameCatalogue::categoryName(int subject) {
  const Category* c = category(subject, "getCategoryName");
  return c ? c->word : "";
}

int GameCatalogue::gameCnt(int subject) {
  const Category* c = category(subject, "getGameCnt");
  return c ? static_cast<int>(c->names.size()) : 0;
}

std::string GameCatalogue::commonStr(int subject) {
  const Category* c = category(subject, "getCommonStr");
  return c ? c->commonPack : "";
}

std::string GameCatalogue::gameName(int subject, int idx) {
  const Category* c = category(subject, "getGameName");
  if (!c) return "";
  if (idx < 0 || idx >= static_cast<int>(c->names.size())) {
    engine::log("getGameName: no game " + std::to_string(idx) + " in " + c->word);
    return "";
  }
  return std::string(c->word) + c->names[static_cast<size_t>(idx)];
}

std::optional<GameCatalogue::Place> GameCatalogue::find(std::string_view key) {
  for (int s = 0; s < kSubjectCount; ++s) {
    const Category& c = categories()[static_cast<size_t>(s)];
    std::string_view word = c.word;
    // No category word is a prefix of another, so at most one category gets past this test.
    // "PopularRescue" enters Popular with the rest "Rescue" and gives {3, 3}.
    if (!key.starts_with(word)) continue;
    std::string_view rest = key.substr(word.size());
    for (size_t i = 0; i < c.names.size(); ++i)
      if (rest == c.names[i]) return Place{s, static_cast<int>(i)};
  }
  return std::nullopt;
}

std::string GameCatalogue::bgmPath(std::string_view key, bool isOpening) {
  auto place = find(key);
  if (!place) return "";
  const Category& c = categories()[static_cast<size_t>(place->subject)];
  const char* clip = isOpening ? c.opening : c.ending;
  // An exception replaces only the column it names: "HabitSleep" ends with bgm_candy but still
  // opens with its category's bgm_vivid.
  for (const auto& e : kMusicExceptions)
    if (e.isOpening == isOpening && key == e.key) clip = e.clip;
  return std::string(kBgmFolder) + clip;
}

std::string GameCatalogue::nextGame(int subject, std::string_view key,
                                    const std::function<bool(const std::string&)>& needsDownload) {
  auto place = find(key);
  if (!place || place->subject != subject) return "";
  int count = gameCnt(subject);
  // Steps run from 1 to count - 1, so the modulo visits the other games once each and never `key`
  // itself. From "RepairTidra", index 9 of 10, step 1 gives (9 + 1) % 10 = 0, "RepairRumo". The
  // callback is not asked again after the first game that passes.
  for (int step = 1; step < count; ++step) {
    std::string candidate = gameName(subject, (place->index + step) % count);
    if (!needsDownload(candidate)) return candidate;
  }
  return std::string(key);
}
