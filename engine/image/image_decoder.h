#pragma once
// Pictures from bytes: the PNG and JPEG files that the service server's notices and the packs
// bring. Bytes from outside are bounded before any decoding starts, so a hostile file cannot
// make the decoder allocate more than a 4096 x 4096 picture.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/image/image.h"

namespace engine {

class ImageDecoder {
 public:
  static constexpr size_t kMaxBytes = 8 * 1024 * 1024;  // a picture's body
  static constexpr int kMaxSide = 4096;                 // pixels

  // PNG or JPEG to RGBA, bottom row first; no picture (and a log line) for anything else, for
  // a body over maxBytes, or for a side over kMaxSide.
  static std::optional<Image> decode(std::span<const uint8_t> bytes, size_t maxBytes = kMaxBytes);
  static std::optional<Image> decode(std::string_view bytes, size_t maxBytes = kMaxBytes) {
    return decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                  maxBytes);
  }
};

}  // namespace engine
