/*
 * Measures and rasterises text through SDL_ttf. Each pixel size and style gets one open face,
 * which caches its advances and glyph bitmaps. When a face cannot be had, the metric calls fall
 * back to fixed proportions of the size, so layout still works, while glyph() answers null. A
 * failed open is remembered for its style until setFontFile names a file again.
 */
#include "engine/ui/font.h"

#include <SDL_ttf.h>

#include <cstdlib>
#include <unordered_map>

#include "engine/log/log.h"

namespace engine::ui {
namespace {

constexpr int kMinSize = 1, kMaxSize = 512;  // pixels; sizes outside are brought in

int clampSize(int size) {
  return size < kMinSize ? kMinSize : (size > kMaxSize ? kMaxSize : size);
}

// SDL_ttf is set up once for the process, on first use; FreeType needs no window.
bool ttfReady() {
  static const bool ready = [] {
    // Success or failure, the answer is kept for the process: a failed set-up is logged once and
    // not tried again.
    if (TTF_WasInit() || TTF_Init() == 0) return true;
    log(std::string("fonts unavailable: ") + TTF_GetError());
    return false;
  }();
  return ready;
}

// Half the size for ASCII, the full size for the rest: at 20 pixels, 10 and 20.
float fixedAdvance(char32_t c, int size) {
  return c < 128 ? 0.5f * size : 1.f * size;
}

}  // namespace

// Owns its TTF_Font and bitmaps; destroying it closes the font and frees every glyph handed out
// from it.
struct Fonts::Face {
  int size = 0;
  FontStyle style = FontStyle::Normal;
  TTF_Font* font = nullptr;
  std::unordered_map<char32_t, float> advances;
  std::unordered_map<char32_t, std::unique_ptr<GlyphBitmap>> glyphs;
  ~Face() {
    if (font) TTF_CloseFont(font);
  }
};

Fonts::Fonts(World&) {
  files_[0] = std::string(kDefaultRegular);
  files_[1] = std::string(kDefaultBold);
  // When set and not empty, the directory replaces both default paths; the files are not opened
  // until a face is needed.
  if (const char* dir = std::getenv("RUMO_FONT_DIR"); dir && *dir) {
    files_[0] = std::string(dir) + "/NanumGothic.ttf";
    files_[1] = std::string(dir) + "/NanumGothicBold.ttf";
  }
}

Fonts::~Fonts() = default;

void Fonts::setFontFile(FontStyle style, std::string path) {
  int i = style == FontStyle::Bold ? 1 : 0;
  files_[i] = std::move(path);
  // The new file gets a fresh try. Dropping the style's faces also ends the GlyphBitmap pointers
  // taken from them.
  failed_[i] = false;
  std::erase_if(faces_, [&](const auto& f) { return f->style == style; });
}

const std::string& Fonts::fontFile(FontStyle style) const {
  return files_[style == FontStyle::Bold ? 1 : 0];
}

// Finds or opens the face for a size brought into range; null sends the caller to its fallback.
// Faces are held by pointer, so one stays put while the list grows.
Fonts::Face* Fonts::face(int size, FontStyle style) const {
  size = clampSize(size);
  for (const auto& f : faces_)
    if (f->size == size && f->style == style) return f->font ? f.get() : nullptr;
  int i = style == FontStyle::Bold ? 1 : 0;
  if (failed_[i] || !ttfReady()) return nullptr;
  auto f = std::make_unique<Face>();
  f->size = size;
  f->style = style;
  f->font = TTF_OpenFont(files_[i].c_str(), size);
  if (!f->font) {
    // Blocks this style at every size not yet open, so a missing file is tried and logged once,
    // not at each call.
    failed_[i] = true;
    log("font " + files_[i] + " unavailable (" + TTF_GetError() + "): fixed text metrics");
    return nullptr;
  }
  // Advances summed glyph by glyph, without kerning: the same widths for layout and drawing.
  TTF_SetFontKerning(f->font, 0);
  TTF_SetFontHinting(f->font, TTF_HINTING_NORMAL);
  faces_.push_back(std::move(f));
  return faces_.back().get();
}

bool Fonts::fixedMetrics(FontStyle style) const {
  return fixed_ || !face(16, style);
}

float Fonts::advance(char32_t c, int size, FontStyle style) const {
  if (fixed_) return fixedAdvance(c, size);
  Face* f = face(size, style);
  if (!f) return fixedAdvance(c, size);
  auto it = f->advances.find(c);
  if (it != f->advances.end()) return it->second;
  int minx, maxx, miny, maxy, adv = 0;
  // Code points above 0xFFFF, and those whose metrics fail, are measured as U+FFFD. The result is
  // cached under the original code point.
  if (c > 0xFFFF ||
      TTF_GlyphMetrics32(f->font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) != 0)
    TTF_GlyphMetrics32(f->font, 0xFFFD, &minx, &maxx, &miny, &maxy, &adv);
  float a = static_cast<float>(adv);
  f->advances.emplace(c, a);
  return a;
}

float Fonts::lineHeight(int size, FontStyle style) const {
  if (fixed_) return 1.2f * size;
  Face* f = face(size, style);
  return f ? static_cast<float>(TTF_FontLineSkip(f->font)) : 1.2f * size;
}

float Fonts::ascent(int size, FontStyle style) const {
  if (fixed_) return 1.f * size;
  Face* f = face(size, style);
  return f ? static_cast<float>(TTF_FontAscent(f->font)) : 1.f * size;
}

const GlyphBitmap* Fonts::glyph(char32_t c, int size, FontStyle style) const {
  // Blanks have nothing to draw; their width comes from advance().
  if (c == U' ' || c == U'\n' || c == U'\t') return nullptr;
  Face* f = face(size, style);
  if (!f) return nullptr;
  auto it = f->glyphs.find(c);
  if (it != f->glyphs.end()) return it->second.get();
  std::unique_ptr<GlyphBitmap> out;
  int minx, maxx, miny, maxy, adv = 0;
  Uint32 code = c > 0xFFFF ? 0xFFFD : static_cast<Uint32>(c);
  if (TTF_GlyphMetrics32(f->font, code, &minx, &maxx, &miny, &maxy, &adv) == 0) {
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f->font, code, SDL_Color{255, 255, 255, 255});
    if (s) {
      // RGBA32 fixes the byte order, so alpha is the fourth byte on any platform.
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(s);
      if (rgba) {
        out = std::make_unique<GlyphBitmap>();
        out->width = rgba->w;
        out->height = rgba->h;
        // The surface spans the font's height with the baseline at its ascent.
        out->left = 0;
        out->top = TTF_FontAscent(f->font);
        out->alpha.resize(static_cast<size_t>(rgba->w) * rgba->h);
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y) {
          // Rows are stepped by pitch, which may be wider than width * 4.
          const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
          for (int x = 0; x < rgba->w; ++x)
            out->alpha[static_cast<size_t>(y) * rgba->w + x] = row[x * 4 + 3];
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
      }
    }
  }
  // Taken before the move; the bitmap itself stays where it is. A glyph that failed is stored as
  // null and not rendered again.
  const GlyphBitmap* result = out.get();
  f->glyphs.emplace(c, std::move(out));
  return result;
}

// A malformed byte becomes U+FFFD and the scan moves on by one, so it always ends and never yields
// more code points than bytes.
std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // The lead byte and its continuation bytes must all fit: a three-byte lead with two bytes left
    // is refused.
    if (extra < 0 || n - i <= static_cast<size_t>(extra)) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // Keeps the lead's payload bits, then takes six from each following byte: E2 82 AC gives 2,
    // 0x82, then 0x20AC.
    char32_t cp = b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra && ok; ++k) {
      auto cont = static_cast<unsigned char>(text[i + k]);
      ok = (cont & 0xC0) == 0x80;
      cp = (cp << 6) | (cont & 0x3F);
    }
    // Smallest value each length may carry, which refuses overlong forms: C0 80 decodes to 0,
    // below 0x80.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(U'\uFFFD');  // the next byte starts afresh
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace engine::ui
