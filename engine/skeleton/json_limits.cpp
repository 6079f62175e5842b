/*
 * Screens JSON text in one linear pass before it is parsed, and turns hex text into colours. The
 * pass checks only size and the depth of brackets outside strings, so malformed text can still get
 * through and is left for the parser to refuse.
 */
#include "engine/skeleton/json_limits.h"

namespace engine {

std::optional<std::string> checkJsonShape(std::string_view text) {
  if (text.size() > kMaxJsonBytes) return "larger than " + std::to_string(kMaxJsonBytes) + " bytes";
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that an escaped quote does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return "nested deeper than " + std::to_string(kMaxJsonDepth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

std::optional<Color> parseHexColor(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  float channel[4] = {1.f, 1.f, 1.f, 1.f};
  for (size_t i = 0; i < text.size() / 2; ++i) {
    int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The digits "80" give 8 * 16 + 0 = 128, or about 0.502; six digits leave alpha at 1.
    channel[i] = static_cast<float>(hi * 16 + lo) / 255.f;
  }
  return Color{channel[0], channel[1], channel[2], channel[3]};
}

}  // namespace engine
