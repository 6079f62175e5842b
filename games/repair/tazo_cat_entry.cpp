#include "games/repair/tazo_cat_entry.h"

#include <charconv>

TazoCatEntry TazoCatEntry::forMarker(std::string_view markerName) {
  int number = 0;
  const char* end = markerName.data() + markerName.size();
  auto [ptr, ec] = std::from_chars(markerName.data(), end, number);
  if (markerName.empty() || ec != std::errc() || ptr != end) number = 0;
  switch (number) {
    case 1:
    case 2:
    case 8:
      return {{-94, 0}, 180, true, 0, 1};
    case 3:
    case 4:
    case 5:
    case 9:
      return {{94, 0}, 0, true, 180, 1};
    case 6:
      return {{94, 0}, 0, true, 180, 2};
    default:  // 7 and any other number: slides up from below
      return {{0, 100.f / -3.f}, 180, false, 180, 1};
  }
}
