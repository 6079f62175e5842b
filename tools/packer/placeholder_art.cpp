/*
 * Draws placeholder pictures and synthesises placeholder sounds in memory, returning finished PNG
 * and WAV bytes. A picture is painted shape first and label second on a transparent canvas, then
 * encoded; a sound is computed sample by sample, then written behind a hand-built header. Colours
 * and tones for names come from a hash of the name. No clock or random source is used, and the
 * noise generator starts from a fixed seed, so equal input gives equal bytes as long as the fonts
 * are the same.
 */
#include "tools/packer/placeholder_art.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/ui/font.h"

namespace packer {
namespace {

// Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. The clamp
// comes first because converting an out-of-range float to an integer is undefined.
uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// Starts fully transparent. Colours are stored straight, not multiplied by alpha, as PNG expects.
struct Canvas {
  int width, height;
  std::vector<uint8_t> rgba;  // top row first, as PNG stores it

  Canvas(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

  // Paints `c` over the pixel with coverage `cover` (0..1).
  void blend(int x, int y, engine::Color c, float cover) {
    // Clipping here lets callers paint glyphs that hang over the border without checks of their
    // own.
    if (x < 0 || y < 0 || x >= width || y >= height || cover <= 0.f) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    float a = std::clamp(c.a * cover, 0.f, 1.f);
    float below = p[3] / 255.f;
    float outA = a + below * (1.f - a);
    // Source-over blending, divided by the new alpha because colours are stored straight. White at
    // cover 0.5 over opaque black gives 0.5, byte 128; over an empty pixel the colour stays white
    // and only alpha is halved, so soft edges get no dark fringe.
    auto channel = [&](int i, float v) {
      float under = p[i] / 255.f;
      float mixed = outA > 0.f ? (v * a + under * below * (1.f - a)) / outA : 0.f;
      p[i] = toByte(mixed);
    };
    channel(0, c.r);
    channel(1, c.g);
    channel(2, c.b);
    p[3] = toByte(outA);
  }
};

// Spreads the bits of a hash, so that similar names land far apart.
uint32_t mix(uint32_t h) {
  // Each step can be undone, so two different hashes never become equal here.
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

// The result is opaque whatever c.a was; picture() puts the fill's alpha back.
engine::Color darker(engine::Color c) {
  return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, 1.f};
}

}  // namespace

uint32_t PlaceholderArt::hash(std::string_view text) {
  uint32_t h = 2166136261u;
  // The cast makes bytes above 127 hash alike whether char is signed or not.
  for (char c : text) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

engine::Color PlaceholderArt::colorFor(std::string_view name) {
  // Bright, distinct hues: a point on the colour wheel at full saturation, lightened.
  float hue = static_cast<float>(mix(hash(name)) % 360u);
  // Splits the wheel into six sectors of 60 degrees. Hue 90 gives h = 1.5 and x = 0.5, so sector 1
  // yields (0.5, 1, 0), lightened to (0.625, 0.9, 0.35). The hue stays below 360, so the default
  // case is sector 5.
  float h = hue / 60.f;
  float x = 1.f - std::fabs(std::fmod(h, 2.f) - 1.f);
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0:
      r = 1, g = x;
      break;
    case 1:
      r = x, g = 1;
      break;
    case 2:
      g = 1, b = x;
      break;
    case 3:
      g = x, b = 1;
      break;
    case 4:
      r = x, b = 1;
      break;
    default:
      r = 1, b = x;
      break;
  }
  auto light = [](float v) { return 0.35f + 0.55f * v; };
  return {light(r), light(g), light(b), 1.f};
}

double PlaceholderArt::frequencyFor(std::string_view name) {
  // A note of the pentatonic scale over two octaves from 262 Hz, so tones sound friendly.
  static const double kSteps[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
  // Steps are semitones: step 9 gives 261.63 * 2^(9/12), about 440 Hz, and the highest, 21, about
  // 880 Hz.
  double step = kSteps[mix(hash(name)) % 10u];
  return 261.63 * std::pow(2.0, step / 12.0);
}

std::string PlaceholderArt::picture(const PictureSpec& params) const {
  // Sides of zero or less become 1, so the canvas always has a pixel and the divisions by cx and
  // cy below are defined.
  int w = std::clamp(params.width, 1, kMaxSide), h = std::clamp(params.height, 1, kMaxSide);
  Canvas canvas(w, h);
  engine::Color fill = params.color;
  engine::Color edge = darker(fill);
  edge.a = fill.a;
  // A 24th of the shorter side, but at least one pixel: 2 for 48 x 96, 1 for 16 x 16.
  int border = std::max(1, std::min(w, h) / 24);
  float cx = w * 0.5f, cy = h * 0.5f;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      switch (params.shape) {
        case Shape::Rect: {
          bool onEdge = x < border || y < border || x >= w - border || y >= h - border;
          canvas.blend(x, y, onEdge ? edge : fill, 1.f);
          break;
        }
        case Shape::Frame: {
          bool onEdge =
              x < border * 2 || y < border * 2 || x >= w - border * 2 || y >= h - border * 2;
          if (onEdge) canvas.blend(x, y, fill, 1.f);
          break;
        }
        case Shape::Ellipse: {
          // Distance from the rim in pixels, for a soft edge one pixel wide.
          float dx = (x + 0.5f - cx) / cx, dy = (y + 0.5f - cy) / cy;
          float d = std::sqrt(dx * dx + dy * dy);
          // d is 1 on the rim, so 1 - d times the shorter half-axis is a distance in pixels, exact
          // for a circle and an estimate for other ellipses. Outside, it turns negative and the
          // cover falls to 0.
          float rimPixels = (1.f - d) * std::min(cx, cy);
          float cover = std::clamp(rimPixels + 0.5f, 0.f, 1.f);
          canvas.blend(x, y, rimPixels < border ? edge : fill, cover);
          break;
        }
        case Shape::Empty:
          break;
      }
    }
  }

  // The label, as large as fits in 90% of the width and half the height.
  std::u32string text = engine::ui::decodeUtf8(params.label);
  // Shrinks step by step until the text fits. Below 6 the label is left out, so a picture less
  // than 12 pixels high has none.
  int size = std::min(h / 2, 48);
  auto widthAt = [&](int s) {
    float total = 0;
    for (char32_t c : text) total += fonts_.advance(c, s, engine::ui::FontStyle::Bold);
    return total;
  };
  while (size >= 6 && widthAt(size) > w * 0.9f) --size;
  if (!text.empty() && size >= 6) {
    float luminance = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
    // Frame and Empty are transparent behind the label, so the fill's brightness says nothing
    // there and dark ink is used.
    bool dark = params.shape == Shape::Empty || params.shape == Shape::Frame || luminance > 0.55f;
    engine::Color ink = dark ? engine::Color{0.08f, 0.08f, 0.1f, 1.f} : engine::Color{1, 1, 1, 1};
    float pen = std::floor((w - widthAt(size)) * 0.5f);
    float lineHeight = fonts_.lineHeight(size, engine::ui::FontStyle::Bold);
    float baseline =
        std::floor((h - lineHeight) * 0.5f + fonts_.ascent(size, engine::ui::FontStyle::Bold));
    for (char32_t c : text) {
      // A character without a glyph draws nothing but still moves the pen, which keeps the text in
      // line with widthAt().
      if (const auto* g = fonts_.glyph(c, size, engine::ui::FontStyle::Bold)) {
        int x0 = static_cast<int>(pen) + g->left;
        int y0 = static_cast<int>(baseline) - g->top;
        for (int gy = 0; gy < g->height; ++gy)
          for (int gx = 0; gx < g->width; ++gx)
            canvas.blend(x0 + gx, y0 + gy, ink,
                         g->alpha[static_cast<size_t>(gy) * g->width + gx] / 255.f);
      }
      pen += fonts_.advance(c, size, engine::ui::FontStyle::Bold);
    }
  }

  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int n) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), n);
      },
      &out, w, h, 4, canvas.rgba.data(), w * 4);
  return out;
}

std::string PlaceholderArt::sound(const SoundSpec& params) {
  double seconds = std::clamp(params.seconds, 0.0, kMaxSeconds);
  auto frames = static_cast<uint32_t>(std::llround(seconds * kSampleRate));
  std::vector<int16_t> samples(frames);
  double volume = std::clamp(params.volume, 0.0, 1.0);
  // Capped at half the clip, so that in a very short one the fade-in and fade-out meet without
  // overlapping.
  double fade = std::min(0.01 * kSampleRate, frames / 2.0);  // 10 ms, no clicks
  uint32_t noise = 0x12345678u;
  for (uint32_t i = 0; i < frames; ++i) {
    double v = 0;
    if (params.sound == Sound::Tone) {
      v = std::sin(2.0 * 3.14159265358979323846 * params.frequency * i / kSampleRate);
    } else if (params.sound == Sound::Noise) {
      noise = noise * 1664525u + 1013904223u;
      // Uses the upper 24 bits, as the low bits of such a generator repeat after few steps. The
      // result lies in [-1, 1).
      v = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }
    double envelope = 1.0;
    if (fade > 0 && i < fade) envelope = i / fade;
    // Cannot wrap below zero, since i < frames. The last sample gets envelope 0, like the first.
    if (fade > 0 && frames - 1 - i < fade) envelope = std::min(envelope, (frames - 1 - i) / fade);
    samples[i] = static_cast<int16_t>(std::lround(v * envelope * volume * 32767.0));
  }
  std::string out = "RIFF";
  // Writes the lowest byte first on any machine, the order WAV requires.
  auto put32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
  // header, then two bytes a sample.
  put32(36 + frames * 2);
  out += "WAVEfmt ";
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(kSampleRate);
  put32(kSampleRate * 2);
  put16(2);
  put16(16);
  out += "data";
  put32(frames * 2);
  for (int16_t s : samples) put16(static_cast<uint16_t>(s));
  return out;
}

}  // namespace packer
