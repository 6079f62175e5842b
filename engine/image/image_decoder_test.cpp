/*
 * Checks the decoder on files built in memory: a known pixel pattern is encoded by stb's writer
 * into a string and passed to decode. One test reads pixels back to prove the row flip; the other
 * runs a table of bodies that must give no picture.
 */
#include "engine/image/image_decoder.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// stb's writer may hand over a file in several pieces, so each one is added to the string that
// context points to.
void append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

// Pixel (x, y) of a file, counted from the top row, gets a colour that names it.
std::vector<uint8_t> pattern(int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
      // The cast wraps in wide pictures: x = 7 gives 280, stored as 24.
      p[0] = static_cast<uint8_t>(x * 40);
      p[1] = static_cast<uint8_t>(y * 100);
      p[2] = 7;
      p[3] = static_cast<uint8_t>(255 - x);
    }
  return rgba;
}

std::string png(int w, int h) {
  std::string out;
  auto px = pattern(w, h);
  stbi_write_png_to_func(append, &out, w, h, 4, px.data(), w * 4);
  return out;
}

std::string jpeg(int w, int h) {
  std::string out;
  auto px = pattern(w, h);
  stbi_write_jpg_to_func(append, &out, w, h, 4, px.data(), 95);
  return out;
}

TEST(ImageDecoder, PngAndJpegDecodeBottomRowFirst) {
  auto image = ImageDecoder::decode(png(3, 2));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  ASSERT_EQ(image->rgba.size(), 3u * 2u * 4u);
  // Row 0 of the picture is the file's bottom row (y = 1 in the file).
  auto at = [&](int x, int row) { return &image->rgba[static_cast<size_t>((row * 3 + x) * 4)]; };
  // Column 2 of file row 1: red is 2 * 40, green 1 * 100 and alpha 255 - 2.
  EXPECT_EQ(at(2, 0)[0], 80);
  EXPECT_EQ(at(2, 0)[1], 100);
  EXPECT_EQ(at(2, 0)[3], 253);
  EXPECT_EQ(at(0, 1)[1], 0);

  // JPEG is lossy, so the colours are not compared, only the size and the filled-in alpha.
  auto photo = ImageDecoder::decode(jpeg(16, 8));
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width, 16);
  EXPECT_EQ(photo->height, 8);
  EXPECT_EQ(photo->rgba[3], 255) << "JPEG has no alpha";

  // 4096 is the largest side accepted; the next test has 4097 refused.
  EXPECT_TRUE(ImageDecoder::decode(png(4096, 1)));
}

TEST(ImageDecoder, RefusesWhatIsNotASmallPngOrJpeg) {
  std::string good = png(4, 4);
  // Half the file still starts with the PNG signature, so the refusal has to come from stb.
  std::string truncated = good.substr(0, good.size() / 2);
  std::string corruptHeader = good;
  corruptHeader[20] = '\x7f';  // the width's high byte: far over the limit
  struct Case {
    const char* what;
    std::string bytes;
    size_t cap = ImageDecoder::kMaxBytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"text", "<html>not found</html>"},
      {"gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
      {"bmp", "BM" + std::string(60, '\0')},
      {"truncated png", truncated},
      {"png header over 4096", corruptHeader},
      {"png 4097 wide", png(4097, 1)},
      {"png 4097 high", png(1, 4097)},
      {"body over the cap", good, good.size() - 1},
      {"jpeg magic only", "\xff\xd8\xff\xe0"},
  };
  for (const auto& c : cases) EXPECT_FALSE(ImageDecoder::decode(c.bytes, c.cap)) << c.what;
  EXPECT_TRUE(ImageDecoder::decode(good, good.size())) << "exactly at the cap is fine";
}

}  // namespace
}  // namespace engine
