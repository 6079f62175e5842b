/*
 * Keeps up to two byte buffers per texture: the drawn one, and for readable textures a working one
 * that the pixel calls read and write. Each block write validates its input first, then changes
 * the working bytes and widens one dirty rectangle through markDirty(). apply() copies that
 * rectangle to the drawn bytes, updates the transparency flag and raises the version. Outside the
 * dirty rectangle both buffers of a readable texture hold the same bytes, and the partial copy
 * relies on this.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log/log.h"

namespace engine {
namespace {

// Process-wide totals, changed in the constructor and destructor alone. They are plain integers
// without locking, so textures must not be created or destroyed on several threads at once.
size_t gLiveCount = 0;
size_t gLiveBytes = 0;

uint8_t toByte(float v) {
  if (!(v > 0.f)) return 0;  // NaN too
  if (v >= 1.f) return 255;
  // Under the default rounding mode nearbyint sends halves to the even neighbour: 127.5 becomes
  // 128, but 2.5 becomes 2.
  return static_cast<uint8_t>(std::nearbyint(v * 255.f));
}

constexpr float kInv255 = 1.f / 255.f;

Color toColor(const uint8_t* p) {
  return {p[0] * kInv255, p[1] * kInv255, p[2] * kInv255, p[3] * kInv255};
}

bool anyTransparent(const std::vector<uint8_t>& rgba) {
  // Alpha is the fourth byte of each pixel, so the scan starts at 3 and steps by 4.
  for (size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] != 255) return true;
  return false;
}

std::string label(const std::string& name) {
  return name.empty() ? "(unnamed)" : name;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, bool readable, std::string name)
    : width_(width),
      height_(height),
      readable_(readable),
      name_(std::move(name)),
      drawn_(std::move(rgba)) {
  // Forces the buffer to the size that the dimensions imply, padding with zeros or cutting,
  // because the offsets computed elsewhere rely on it.
  drawn_.resize(static_cast<size_t>(width_) * height_ * 4);
  // A texture that is not readable leaves the working buffer empty and so takes half the memory.
  if (readable_) working_ = drawn_;
  transparent_ = anyTransparent(drawn_);
  ++gLiveCount;
  // Must come after the working copy is made. Neither buffer changes size later, so the destructor
  // subtracts exactly what is added here: a readable 4 x 3 texture counts 48 + 48 = 96 bytes.
  gLiveBytes += drawn_.size() + working_.size();
}

Texture::~Texture() {
  --gLiveCount;
  gLiveBytes -= drawn_.size() + working_.size();
}

size_t Texture::liveCount() {
  return gLiveCount;
}
size_t Texture::liveBytes() {
  return gLiveBytes;
}

std::shared_ptr<Texture> Texture::create(int width, int height, Color fill, bool readable,
                                         std::string name) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    log("texture refused: " + std::to_string(width) + " x " + std::to_string(height));
    return nullptr;
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  const uint8_t px[4] = {toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a)};
  for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px, 4);
  return std::make_shared<Texture>(width, height, std::move(rgba), readable, std::move(name));
}

std::shared_ptr<Texture> Texture::fromImage(const Image& image, bool readable, std::string name) {
  // Copies the image so that the caller keeps its pixels, then uses the moving overload, where the
  // checks are.
  return fromImage(Image(image), readable, std::move(name));
}

std::shared_ptr<Texture> Texture::fromImage(Image&& image, bool readable, std::string name) {
  if (image.empty() || image.width > kMaxSide || image.height > kMaxSide ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    log("texture refused: the picture " + label(name) + " is empty, too large or malformed");
    return nullptr;
  }
  return std::make_shared<Texture>(image.width, image.height, std::move(image.rgba), readable,
                                   std::move(name));
}

std::shared_ptr<Texture> Texture::copy(const Texture& source) {
  // The copy starts from what the source shows, not from its unapplied writes.
  return std::make_shared<Texture>(source.width_, source.height_, source.drawn_, true,
                                   source.name_);
}

bool Texture::checkReadable(const char* what) const {
  if (readable_) return true;
  log(std::string(what) + ": the texture " + label(name_) + " is not readable");
  return false;
}

// Callers reject w or h <= 0 first, which keeps the subtractions in range. For x = 2147483647 and
// w = 1 in a texture 4 wide, the test is x > 3, whereas x + w would overflow.
bool Texture::checkBlock(int x, int y, int w, int h, const char* what) const {
  // Written so that no sum can overflow, whatever the caller passes.
  if (x < 0 || y < 0 || x > width_ - w || y > height_ - h) {
    log(std::string(what) + ": the block (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
        std::to_string(w) + ", " + std::to_string(h) + ") is not inside the texture " +
        label(name_) + " of " + std::to_string(width_) + " x " + std::to_string(height_));
    return false;
  }
  return true;
}

std::vector<Color> Texture::getPixels() const {
  return getPixels(0, 0, width_, height_);
}

std::vector<Color> Texture::getPixels(int x, int y, int w, int h) const {
  std::vector<Color> out;
  if (w <= 0 || h <= 0) return out;
  if (!checkReadable("getPixels") || !checkBlock(x, y, w, h, "getPixels")) return out;
  out.resize(static_cast<size_t>(w) * h);
  Color* dst = out.data();
  for (int row = 0; row < h; ++row) {
    // Rows are width_ pixels apart, not w: in a texture 4 wide, pixel (1, 1) starts at byte (1 * 4
    // + 1) * 4 = 20. The cast to size_t comes before the multiplication.
    const uint8_t* src = &working_[(static_cast<size_t>(y + row) * width_ + x) * 4];
    for (int col = 0; col < w; ++col, src += 4) *dst++ = toColor(src);
  }
  return out;
}

Color Texture::getPixel(int x, int y) const {
  // Unlike the block reads, this gives transparent black without a log line, also when the texture
  // is not readable.
  if (!readable_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  return toColor(&working_[(static_cast<size_t>(y) * width_ + x) * 4]);
}

bool Texture::setPixels(std::span<const Color> colors) {
  return setPixels(0, 0, width_, height_, colors);
}

bool Texture::setPixels(int x, int y, int w, int h, std::span<const Color> colors) {
  if (w <= 0 || h <= 0) return false;
  if (!checkReadable("setPixels") || !checkBlock(x, y, w, h, "setPixels")) return false;
  if (colors.size() != static_cast<size_t>(w) * h) {
    log("setPixels: " + std::to_string(colors.size()) + " colours for a block of " +
        std::to_string(w) + " x " + std::to_string(h));
    return false;
  }
  const Color* src = colors.data();
  for (int row = 0; row < h; ++row) {
    uint8_t* dst = &working_[(static_cast<size_t>(y + row) * width_ + x) * 4];
    for (int col = 0; col < w; ++col, ++src, dst += 4) {
      dst[0] = toByte(src->r);
      dst[1] = toByte(src->g);
      dst[2] = toByte(src->b);
      dst[3] = toByte(src->a);
    }
  }
  markDirty(x, y, w, h);
  return true;
}

void Texture::markDirty(int x, int y, int w, int h) {
  // An empty rectangle must be replaced, not merged: its leftover coordinates, such as the initial
  // zeros, would stretch the new one.
  if (dirtyX0_ >= dirtyX1_) {
    dirtyX0_ = x, dirtyY0_ = y, dirtyX1_ = x + w, dirtyY1_ = y + h;
  } else {
    // Grows to the box around both blocks. Writes to (0, 0) and (3, 2) mark a whole 4 x 3 texture;
    // the untouched pixels between them are copied too, but are equal in both buffers.
    dirtyX0_ = std::min(dirtyX0_, x), dirtyY0_ = std::min(dirtyY0_, y);
    dirtyX1_ = std::max(dirtyX1_, x + w), dirtyY1_ = std::max(dirtyY1_, y + h);
  }
}

bool Texture::checkCount(size_t count, int w, int h, const char* what) const {
  if (count == static_cast<size_t>(w) * h * 4) return true;
  log(std::string(what) + ": " + std::to_string(count) + " bytes for a block of " +
      std::to_string(w) + " x " + std::to_string(h));
  return false;
}

bool Texture::getPixels32(int x, int y, int w, int h, std::span<uint8_t> rgba) const {
  if (w <= 0 || h <= 0) return false;
  if (!checkReadable("getPixels32") || !checkBlock(x, y, w, h, "getPixels32") ||
      !checkCount(rgba.size(), w, h, "getPixels32"))
    return false;
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (int row = 0; row < h; ++row)
    std::memcpy(&rgba[row * rowBytes], &working_[(static_cast<size_t>(y + row) * width_ + x) * 4],
                rowBytes);
  return true;
}

bool Texture::setPixels32(int x, int y, int w, int h, std::span<const uint8_t> rgba) {
  if (w <= 0 || h <= 0) return false;
  if (!checkReadable("setPixels32") || !checkBlock(x, y, w, h, "setPixels32") ||
      !checkCount(rgba.size(), w, h, "setPixels32"))
    return false;
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (int row = 0; row < h; ++row)
    std::memcpy(&working_[(static_cast<size_t>(y + row) * width_ + x) * 4], &rgba[row * rowBytes],
                rowBytes);
  markDirty(x, y, w, h);
  return true;
}

void Texture::setPixel(int x, int y, Color c) {
  // Returns before setPixels() can log, so drawing past an edge stays silent.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  setPixels(x, y, 1, 1, std::span(&c, 1));
}

void Texture::apply() {
  // With nothing written the version stays put, and caches keyed on it need no refresh.
  if (!readable_ || dirtyX0_ >= dirtyX1_) return;
  const size_t rowBytes = static_cast<size_t>(dirtyX1_ - dirtyX0_) * 4;
  bool transparent = false;
  for (int row = dirtyY0_; row < dirtyY1_; ++row) {
    size_t at = (static_cast<size_t>(row) * width_ + dirtyX0_) * 4;
    std::memcpy(&drawn_[at], &working_[at], rowBytes);
    // One pixel below 255 settles the flag, so later rows skip the scan but are still copied.
    if (!transparent)
      for (size_t i = at + 3; i < at + rowBytes; i += 4)
        if (drawn_[i] != 255) {
          transparent = true;
          break;
        }
  }
  // Opaque writes over a transparent area may leave the flag set: it only costs speed.
  transparent_ = transparent_ || transparent;
  // Equal x bounds are enough to mark the rectangle empty; the stale y bounds are overwritten by
  // the next markDirty().
  dirtyX0_ = dirtyX1_ = 0;
  ++version_;
}

}  // namespace engine
