#pragma once
// PlaceholderArt: the pictures and sounds content has instead of art. A sprite is a flat shape
// in one colour with its name written on it, so a person watching sees what is where; a clip
// is a tone (or a noise, or silence) of the length given. The same description always gives
// the same bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace engine::ui {
class Fonts;
}

namespace packer {

enum class Shape { Rect, Ellipse, Frame, Empty };

struct PictureSpec {
  int width = 64;
  int height = 64;
  engine::Color color{0.8f, 0.8f, 0.8f, 1.f};
  Shape shape = Shape::Rect;
  std::string label;  // empty: none
};

enum class Sound { Tone, Noise, Silence };

struct SoundSpec {
  double seconds = 0.5;
  Sound sound = Sound::Tone;
  double frequency = 440.0;  // Hz, for a tone
  double volume = 0.25;      // 0..1
};

class PlaceholderArt {
 public:
  static constexpr int kMaxSide = 4096;
  static constexpr double kMaxSeconds = 600.0;
  static constexpr int kSampleRate = 22050;

  explicit PlaceholderArt(const engine::ui::Fonts& fonts) : fonts_(fonts) {}

  // PNG bytes.
  std::string picture(const PictureSpec& params) const;
  // WAV bytes: mono, 16-bit.
  static std::string sound(const SoundSpec& params);

  // A stable, friendly colour and tone for a name, so that unnamed colours still differ.
  static engine::Color colorFor(std::string_view name);
  static double frequencyFor(std::string_view name);
  static uint32_t hash(std::string_view text);  // FNV-1a

 private:
  const engine::ui::Fonts& fonts_;
};

}  // namespace packer
