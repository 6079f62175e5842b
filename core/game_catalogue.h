#pragma once
// The catalogue of the fifty-four games: six categories (subjects 0 to 5), each with its word,
// its games in index order, its shared pack and the opening and ending music of its games.
// A game's key is the category word followed by the game's name ("RescueCliff").

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class GameCatalogue {
 public:
  static constexpr int kSubjectCount = 6;
  static constexpr const char* kBgmFolder = "Sound/Bgm/";

  struct Place {
    int subject = 0;
    int index = 0;
  };

  // Out-of-range subjects or indexes answer "" or 0 and log.
  static std::string categoryName(int subject);
  static int gameCnt(int subject);
  static std::string commonStr(int subject);
  static std::string gameName(int subject, int idx);

  // Where a key stands in the catalogue; none for a key that is not one of the 54.
  static std::optional<Place> find(std::string_view key);
  // "Sound/Bgm/" + the clip of the opening or ending column; "" for a key not in the catalogue.
  static std::string bgmPath(std::string_view key, bool isOpening);

  // The game after `key` in its category whose packs are all present (`needsDownload` false),
  // wrapping around; `key` itself when no other qualifies; "" when `key` is not in `subject`.
  static std::string nextGame(int subject, std::string_view key,
                              const std::function<bool(const std::string&)>& needsDownload);
};
