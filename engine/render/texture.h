#pragma once
// Texture: a picture in memory, RGBA8, pixel (0, 0) at the bottom-left and y up. Readable
// textures let the games edit their pixels (the scratch board, the flashlight): writes go to a
// working copy and become what is drawn at apply(), which users call once per frame.
//
// Pixel blocks use float colours 0..1 (byte / 255); writes round to nearest and clamp. A block
// not wholly inside the texture reads and writes nothing (an empty result and a log line); a
// block with w or h <= 0 does nothing.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/math/math.h"

namespace engine {

class Texture {
 public:
  static constexpr int kMaxSide = 4096;  // pixels

  // A texture of that size, every pixel `fill`; none (and a log line) for a side <= 0 or over
  // kMaxSide.
  static std::shared_ptr<Texture> create(int width, int height, Color fill = {0, 0, 0, 0},
                                         bool readable = true, std::string name = {});
  // The picture's pixels as they are (bottom row first); none for an empty or oversized image.
  static std::shared_ptr<Texture> fromImage(const Image& image, bool readable = false,
                                            std::string name = {});
  static std::shared_ptr<Texture> fromImage(Image&& image, bool readable = false,
                                            std::string name = {});
  // A new readable texture with the same size and drawn pixels, owned by the caller; the source
  // never changes (and need not be readable).
  static std::shared_ptr<Texture> copy(const Texture& source);

  Texture(int width, int height, std::vector<uint8_t> rgba, bool readable, std::string name);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  bool readable() const { return readable_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // --- pixel access (readable textures only; otherwise empty / false and a log line) --------
  // Reads see the working copy: writes not yet applied included.
  std::vector<Color> getPixels() const;
  std::vector<Color> getPixels(int x, int y, int w, int h) const;
  Color getPixel(int x, int y) const;  // outside: transparent black
  // `colors` holds w * h colours, row by row from the bottom; another count writes nothing.
  bool setPixels(std::span<const Color> colors);
  bool setPixels(int x, int y, int w, int h, std::span<const Color> colors);
  void setPixel(int x, int y, Color c);  // outside: ignored
  // The same blocks as bytes, RGBA8 rows from the bottom (w * h * 4; another count does
  // nothing), as the pixels are kept: no conversion, for per-pixel work within a frame.
  bool getPixels32(int x, int y, int w, int h, std::span<uint8_t> rgba) const;
  bool setPixels32(int x, int y, int w, int h, std::span<const uint8_t> rgba);
  // Publishes the writes since the last apply to what is drawn.
  void apply();

  // --- for the renderer ---------------------------------------------------------------------
  // The published pixels, width * height * 4 bytes, bottom row first.
  const uint8_t* drawnPixels() const { return drawn_.data(); }
  // Rises at every apply that changed something, so caches of the drawn pixels can refresh.
  uint64_t version() const { return version_; }
  // Any pixel with alpha below 255 (decides whether drawing must blend).
  bool hasTransparency() const { return transparent_; }

  // Live textures of the process and their bytes (to see that run-time copies are freed).
  static size_t liveCount();
  static size_t liveBytes();

 private:
  bool checkReadable(const char* what) const;
  bool checkBlock(int x, int y, int w, int h, const char* what) const;
  bool checkCount(size_t count, int w, int h, const char* what) const;
  void markDirty(int x, int y, int w, int h);

  int width_ = 0, height_ = 0;
  bool readable_ = false;
  std::string name_;
  std::vector<uint8_t> drawn_;    // what the renderer sees
  std::vector<uint8_t> working_;  // readable only: where writes land until apply
  int dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = 0, dirtyY1_ = 0;  // half-open; empty when x0 >= x1
  uint64_t version_ = 1;
  bool transparent_ = false;
};

}  // namespace engine
