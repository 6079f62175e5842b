#include "games/repair/velta_claw_display.h"

#include <charconv>

std::optional<int> VeltaClawDisplay::nameNumber(std::string_view name) {
  int value = 0;
  const char* end = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(name.data(), end, value);
  if (name.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

bool VeltaClawDisplay::isRightPart(std::string_view name) {
  std::optional<int> number = nameNumber(name);
  return number && *number < 6;
}

engine::Vec2 VeltaClawDisplay::hookTarget(std::string_view name, engine::Vec2 position) {
  const float dx = name == "1" ? 40.f : 0.f;
  return position + engine::Vec2(dx, 230);
}
