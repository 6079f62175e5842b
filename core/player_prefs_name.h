#pragma once
// The keys of the stored preferences. A key with {0} takes a pack name or a category word.

#include <string>
#include <string_view>

struct PlayerPrefsName {
  static constexpr const char* GAME_VERSION = "version_{0}";       // int, 0; {0}: pack name
  static constexpr const char* AUTO_PLAY = "autoplay_{0}";         // int, 0 (1 = on); {0}: category
  static constexpr const char* isSoundEnabled = "isSoundEnabled";  // int, 1 (1 = on)

  // The key with every "{0}" replaced by `value`.
  static std::string format(std::string_view key, std::string_view value);
};
