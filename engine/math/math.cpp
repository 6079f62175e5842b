/*
 * Two strict helpers: one wraps an angle into [0, 360), the other parses an int or returns
 * nothing.
 */
#include "engine/math/math.h"

#include <limits>

namespace engine {

float normalizeAngle360(float degrees) {
  if (!std::isfinite(degrees)) return 0.f;
  // Repeated float32 steps of 360, like the platform, so that small angles stay exact.
  if (degrees >= 3600.f || degrees <= -3600.f) degrees = std::fmod(degrees, 360.f);
  while (degrees < 0.f) degrees += 360.f;
  while (degrees >= 360.f) degrees -= 360.f;
  return degrees;
}

std::optional<int> parseInt(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Ten digits cannot overflow the long long below; a lone '-' is refused here too.
  if (text.empty() || text.size() > 10) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  // Checked after the sign is applied, so -2147483648 passes and 2147483648 does not.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace engine
