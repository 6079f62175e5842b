#pragma once
// Fonts: the Nanum fonts through SDL_ttf, in every backend, headless too, so that a text's
// preferred size (the alert's layout depends on it) is the same with or without a window and
// the same on every run with one font file. Without a font file, or when a test asks for it,
// a fixed model stands in: advance 0.5 x size for ASCII, 1 x size otherwise, line 1.2 x size.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/world.h"

namespace engine::ui {

enum class FontStyle { Normal, Bold };

// One glyph's coverage at one size: width x height alpha bytes, top row first; `left` and
// `top` place it from the pen position on the baseline (top: from the baseline upwards).
struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0, top = 0;
  std::vector<uint8_t> alpha;
};

class Fonts : public Service {
 public:
  static constexpr std::string_view kDefaultRegular =
      "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
  static constexpr std::string_view kDefaultBold =
      "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";

  // Font files: the environment's RUMO_FONT_DIR (NanumGothic.ttf, NanumGothicBold.ttf in it)
  // if set, else the Debian fonts-nanum paths.
  explicit Fonts(World& world);
  ~Fonts() override;

  void setFontFile(FontStyle style, std::string path);
  const std::string& fontFile(FontStyle style) const;
  // The fixed model instead of the font (exact-number tests select it).
  void setFixedMetrics(bool fixed) { fixed_ = fixed; }
  // True when the fixed model is in use: asked for, or the font file could not be opened.
  bool fixedMetrics(FontStyle style = FontStyle::Normal) const;

  // Metrics in pixels (design units) at an integer size.
  float advance(char32_t codepoint, int size, FontStyle style) const;
  float lineHeight(int size, FontStyle style) const;
  float ascent(int size, FontStyle style) const;
  // The glyph's coverage for drawing; none for a blank glyph. Cached.
  const GlyphBitmap* glyph(char32_t codepoint, int size, FontStyle style) const;

 private:
  struct Face;
  Face* face(int size, FontStyle style) const;

  std::string files_[2];
  bool fixed_ = false;
  mutable std::vector<std::unique_ptr<Face>> faces_;
  mutable bool failed_[2] = {false, false};
};

// UTF-8 to code points; an invalid byte reads as U+FFFD, so bad text never stops a frame.
std::u32string decodeUtf8(std::string_view text);

}  // namespace engine::ui
