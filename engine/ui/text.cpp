/*
 * Lays out the string, paints the layout into one texture and draws that as a quad, with four more
 * quads when an outline is active. draw() and the preferred-size methods share layoutFor(), which
 * holds a single layout, so asking for another width replaces it. The picture has a key of its
 * own: measuring at another width between two draws costs new layouts, but does not by itself
 * repaint the texture. Colour and outline are applied to the quads, outside both keys.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/outline.h"

namespace engine::ui {
namespace {

// Both helpers rely on TextAnchor listing three rows of three: LowerCenter is 7, so 7 % 3 = 1 and
// 7 / 3 = 2.
int column(TextAnchor a) {
  return static_cast<int>(a) % 3;
}  // 0 left, 1 centre, 2 right
int rowOf(TextAnchor a) {
  return static_cast<int>(a) / 3;
}  // 0 upper, 1 middle, 2 lower

}  // namespace

const TextLayout& Text::layoutFor(float width) {
  Fonts& fonts = world().service<Fonts>();
  // The fixed-model flag belongs to the key because switching it can change the widths while the
  // text stays the same.
  Key key{text, fontSize, fontStyle, width, lineSpacing, fonts.fixedMetrics(fontStyle)};
  if (!(key == layoutKey_)) {
    layout_ = TextLayout::make(fonts, decodeUtf8(text), std::max(fontSize, 1), fontStyle, width,
                               lineSpacing);
    layoutKey_ = key;
  }
  return layout_;
}

float Text::preferredWidth() {
  return layoutFor(0.f).width;
}

float Text::preferredHeight() {
  const RectTransform* rt = rectTransformIfAny();
  return preferredHeightFor(rt ? rt->size().x : 0.f);
}

float Text::preferredHeightFor(float width) {
  // TextLayout::make takes a width of 0 as no wrapping, so an empty rectangle is raised to 1e-3
  // and still wraps.
  return layoutFor(horizontalOverflow == WrapMode::Wrap ? std::max(width, 1e-3f) : 0.f).height;
}

void Text::rasterize(const TextLayout& layout) {
  Fonts& fonts = world().service<Fonts>();
  int size = std::max(fontSize, 1);
  int w = std::max(1, static_cast<int>(std::ceil(layout.width)));
  int h = std::max(1, static_cast<int>(std::ceil(layout.height)));
  // White coverage: the colour tints it when drawn, so a fade costs no new picture.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  float step = layout.lineHeight * lineSpacing;
  for (size_t li = 0; li < layout.lines.size(); ++li) {
    const TextLine& line = layout.lines[li];
    float pen = 0.f;
    int col = column(alignment);
    if (col == 1) pen = (layout.width - line.width) * 0.5f;
    if (col == 2) pen = layout.width - line.width;
    int top = static_cast<int>(std::lround(step * static_cast<float>(li)));
    for (char32_t c : line.glyphs) {
      if (const GlyphBitmap* g = fonts.glyph(c, size, fontStyle)) {
        // Only the drawn position is rounded; the pen keeps its fraction, so rounding errors do
        // not add up along a line.
        int gx = static_cast<int>(std::lround(pen)) + g->left;
        for (int y = 0; y < g->height; ++y) {
          int ty = top + y;  // from the top
          if (ty < 0 || ty >= h) continue;
          // Texture rows are stored bottom first: with h = 20, the top row ty = 0 lands in row 19.
          size_t rowAt = static_cast<size_t>(h - 1 - ty) * w;
          for (int x = 0; x < g->width; ++x) {
            int tx = gx + x;
            if (tx < 0 || tx >= w) continue;
            uint8_t a = g->alpha[static_cast<size_t>(y) * g->width + x];
            uint8_t& dst = rgba[(rowAt + tx) * 4 + 3];
            // Where glyph boxes overlap, the stronger coverage stays, so a blank edge does not
            // erase its neighbour.
            dst = std::max(dst, a);
          }
        }
      }
      pen += fonts.advance(c, size, fontStyle);
    }
  }
  picture_ = std::make_shared<Texture>(w, h, std::move(rgba), false, "text");
}

void Text::draw(DrawList& list) {
  const RectTransform* rt = rectTransformIfAny();
  if (!rt || text.empty()) return;
  Rect r = rt->rect();
  const TextLayout& layout =
      layoutFor(horizontalOverflow == WrapMode::Wrap ? std::max(r.width, 1e-3f) : 0.f);
  if (layout.lines.empty()) return;
  Key key = layoutKey_;
  if (!picture_ || !(key == pictureKey_)) {
    // Lines are cut from a copy, because layout_ must stay whole for the preferred sizes that
    // share it.
    TextLayout shown = layout;
    if (verticalOverflow == WrapMode::Wrap) {
      size_t fit = layout.lineHeight > 0.f
                       ? static_cast<size_t>(std::floor((r.height + 1e-3f) / layout.lineHeight))
                       : 0;
      if (shown.lines.size() > fit) shown.lines.resize(fit);
      if (shown.lines.empty()) return;
      shown.height = static_cast<float>(shown.lines.size()) * layout.lineHeight;
    }
    rasterize(shown);
    pictureKey_ = key;
  }
  float w = static_cast<float>(picture_->width()), h = static_cast<float>(picture_->height());
  // Starts as upper left, with y the picture's bottom edge: a top at 50 and a picture 30 high give
  // 20.
  float x = r.x, y = r.max().y - h;
  if (column(alignment) == 1) x = r.x + (r.width - w) * 0.5f;
  if (column(alignment) == 2) x = r.max().x - w;
  if (rowOf(alignment) == 1) y = r.y + (r.height - h) * 0.5f;
  if (rowOf(alignment) == 2) y = r.y;
  // Whole design units, so glyph edges fall on pixels at the design scale.
  x = std::round(x), y = std::round(y);
  Color c = drawnColor();
  if (auto* outline = object().getComponent<Outline>(); outline && outline->isActiveAndEnabled()) {
    Color oc = outline->effectColor;
    // The outline can fade with the text: an effect alpha of 0.5 under a text alpha of 0.5 gives
    // 0.25.
    oc.a = std::clamp(oc.a, 0.f, 1.f) * (outline->useGraphicAlpha ? c.a : 1.f);
    Vec2 d = outline->effectDistance;
    // Four diagonal copies, added before the text itself so that they lie behind it.
    for (Vec2 o : {Vec2{d.x, d.y}, Vec2{d.x, -d.y}, Vec2{-d.x, d.y}, Vec2{-d.x, -d.y}})
      list.addQuad(picture_.get(), quad({x + o.x, y + o.y, w, h}), oc, 0);
  }
  list.addQuad(picture_.get(), quad({x, y, w, h}), c, 0);
}

}  // namespace engine::ui
