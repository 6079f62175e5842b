/*
 * Turns the bytes of a PNG or JPEG file into an Image through a chain of checks: body size,
 * signature, the dimensions in the header, and only then the full decode. Each failed check logs a
 * line and returns no picture. The rows are flipped while they are copied out of stb's buffer.
 */
#include "engine/image/image_decoder.h"

#include <stb_image.h>

#include <cstring>
#include <string>

#include "engine/log/log.h"

namespace engine {
namespace {

bool isPng(std::span<const uint8_t> b) {
  static constexpr uint8_t kMagic[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The size test comes first, so memcmp never reads past the end of a short body.
  return b.size() >= sizeof kMagic && std::memcmp(b.data(), kMagic, sizeof kMagic) == 0;
}

bool isJpeg(std::span<const uint8_t> b) {
  return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
}

}  // namespace

std::optional<Image> ImageDecoder::decode(std::span<const uint8_t> bytes, size_t maxBytes) {
  if (bytes.size() > maxBytes) {
    log("picture refused: " + std::to_string(bytes.size()) + " bytes is over the limit");
    return std::nullopt;
  }
  // stb reads many formats; only the two the system stores are accepted.
  if (!isPng(bytes) && !isJpeg(bytes)) {
    log("picture refused: not a PNG or JPEG file");
    return std::nullopt;
  }
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // Reads the dimensions without decoding the pixels, so the side limit applies before the large
  // allocation.
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
    log(std::string("picture unreadable: ") + stbi_failure_reason());
    return std::nullopt;
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    log("picture refused: " + std::to_string(width) + " x " + std::to_string(height) +
        " is over 4096 x 4096");
    return std::nullopt;
  }
  int w = 0, h = 0;
  // The final 4 asks for RGBA whatever the file holds; channels still reports the file's own
  // count.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
  if (!pixels) {
    log(std::string("picture unreadable: ") + stbi_failure_reason());
    return std::nullopt;
  }
  if (w != width || h != height) {  // the header and the data disagree
    stbi_image_free(pixels);
    log("picture unreadable: inconsistent size");
    return std::nullopt;
  }
  Image image;
  image.width = w;
  image.height = h;
  // For a 3 x 2 picture a row is 12 bytes, and output row 0 is copied from offset 12.
  const size_t row = static_cast<size_t>(w) * 4;
  image.rgba.resize(row * static_cast<size_t>(h));
  // Files store the top row first; textures want the bottom row first.
  for (int y = 0; y < h; ++y)
    std::memcpy(image.rgba.data() + row * static_cast<size_t>(y),
                pixels + row * static_cast<size_t>(h - 1 - y), row);
  stbi_image_free(pixels);
  return image;
}

}  // namespace engine
