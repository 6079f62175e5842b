#include "engine/ui/text_layout.h"

namespace engine::ui {
namespace {

constexpr float kFitSlack = 1e-3f;  // widths are sums of floats

struct Builder {
  const Fonts& fonts;
  int size;
  FontStyle style;
  float maxWidth;
  std::vector<TextLine> lines;
  TextLine current;

  float advance(char32_t c) const { return fonts.advance(c, size, style); }
  bool fits(float width) const { return maxWidth <= 0.f || width <= maxWidth + kFitSlack; }
  void endLine() {
    lines.push_back(std::move(current));
    current = {};
  }
  void appendWord(const std::u32string& word, float wordWidth) {
    float space = advance(U' ');
    if (!current.glyphs.empty()) {  // after a word: a space, then this one if it fits
      if (fits(current.width + space + wordWidth)) {
        current.glyphs.push_back(U' ');
        current.glyphs += word;
        current.width += space + wordWidth;
        return;
      }
      endLine();
    }
    if (fits(wordWidth)) {
      current.glyphs = word;
      current.width = wordWidth;
      return;
    }
    // Longer than a whole line: broken between characters, at least one per line.
    for (char32_t c : word) {
      float a = advance(c);
      if (!current.glyphs.empty() && !fits(current.width + a)) endLine();
      current.glyphs.push_back(c);
      current.width += a;
    }
  }
};

}  // namespace

TextLayout TextLayout::make(const Fonts& fonts, const std::u32string& text, int size,
                            FontStyle style, float maxWidth, float lineSpacing) {
  TextLayout out;
  out.lineHeight = fonts.lineHeight(size, style);
  if (text.empty()) return out;
  Builder b{fonts, size, style, maxWidth, {}, {}};
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(U'\n', start);
    if (end == std::u32string::npos) end = text.size();
    std::u32string_view paragraph(text.data() + start, end - start);
    if (maxWidth <= 0.f) {
      for (char32_t c : paragraph) b.current.width += b.advance(c);
      b.current.glyphs = std::u32string(paragraph);
    } else {
      // Words split at single spaces; runs of spaces give empty words, which keep their space.
      size_t w = 0;
      bool first = true;
      while (w <= paragraph.size()) {
        size_t e = paragraph.find(U' ', w);
        if (e == std::u32string_view::npos) e = paragraph.size();
        std::u32string word(paragraph.substr(w, e - w));
        float width = 0.f;
        for (char32_t c : word) width += b.advance(c);
        if (first) {
          b.appendWord(word, width);
          first = false;
        } else if (word.empty() && b.current.glyphs.empty()) {
          // a space at the start of a wrapped line is dropped
        } else {
          b.appendWord(word, width);
        }
        w = e + 1;
      }
    }
    b.endLine();
    start = end + 1;
  }
  out.lines = std::move(b.lines);
  for (const auto& l : out.lines) out.width = std::max(out.width, l.width);
  size_t n = out.lines.size();
  out.height =
      n == 0 ? 0.f : out.lineHeight * lineSpacing * static_cast<float>(n - 1) + out.lineHeight;
  return out;
}

}  // namespace engine::ui
