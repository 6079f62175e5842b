#pragma once
// TextLayout: a text broken into lines for a width, from the font's advances: lines break at
// explicit line breaks and at spaces, and a word longer than the width is broken between
// characters. The same layout gives the preferred size and the drawn glyphs.

#include <string>
#include <vector>

#include "engine/ui/font.h"

namespace engine::ui {

struct TextLine {
  std::u32string glyphs;
  float width = 0.f;
};

struct TextLayout {
  std::vector<TextLine> lines;
  float lineHeight = 0.f;
  float width = 0.f;   // the widest line
  float height = 0.f;  // lines x line height

  // maxWidth <= 0: no wrapping.
  static TextLayout make(const Fonts& fonts, const std::u32string& text, int size, FontStyle style,
                         float maxWidth, float lineSpacing = 1.f);
};

}  // namespace engine::ui
