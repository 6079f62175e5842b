/*
 * Builds the result in one pass over the key, so a {0} inside the inserted value is copied as it
 * is and not replaced again.
 */
#include "core/player_prefs_name.h"

std::string PlayerPrefsName::format(std::string_view key, std::string_view value) {
  constexpr std::string_view kSlot = "{0}";
  std::string out;
  out.reserve(key.size() + value.size());
  size_t at = 0;
  for (size_t hit = key.find(kSlot); hit != std::string_view::npos; hit = key.find(kSlot, at)) {
    out.append(key.substr(at, hit - at));
    out.append(value);
    at = hit + kSlot.size();
  }
  out.append(key.substr(at));
  return out;
}
