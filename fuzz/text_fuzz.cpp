// Text from outside (server notices, content) through UTF-8 decoding and line layout, and
// pixel blocks at arbitrary places of a texture: nothing may crash, read or write outside.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/render/texture.h"
#include "engine/ui/text_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::World world;
  static engine::ui::Fonts& fonts = world.service<engine::ui::Fonts>();
  if (size < 12) return 0;
  int32_t numbers[3];
  std::memcpy(numbers, data, sizeof numbers);
  std::string_view text(reinterpret_cast<const char*>(data + 12), size - 12);

  auto decoded = engine::ui::decodeUtf8(text);
  int fontSize = 1 + static_cast<int>(static_cast<uint32_t>(numbers[0]) % 96);
  float width = static_cast<float>(numbers[1] % 2000);
  fonts.setFixedMetrics((numbers[2] & 1) != 0);
  auto layout =
      engine::ui::TextLayout::make(fonts, decoded, fontSize, engine::ui::FontStyle::Normal, width);
  size_t glyphs = 0;
  for (const auto& line : layout.lines) glyphs += line.glyphs.size();
  if (glyphs > decoded.size()) __builtin_trap();

  static auto texture = engine::Texture::create(64, 48);
  int x = numbers[0] % 80 - 8, y = numbers[1] % 64 - 8, w = numbers[2] % 80,
      h = (numbers[2] >> 8) % 60;
  auto block = texture->getPixels(x, y, w, h);
  if (!block.empty()) {
    for (auto& c : block) c.a = 1.f - c.a;
    texture->setPixels(x, y, w, h, block);
  }
  texture->apply();
  return 0;
}
