/*
 * Checks pixel access on small textures whose contents can be worked out by hand. Most tests start
 * from gradient(), where a pixel's red and green bytes are its own x and y, so a wrong offset
 * shows up as a wrong colour. They cover block order, refused blocks, rounding, the split between
 * working and drawn pixels, copies and the live count.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A 4 x 3 texture whose pixel (x, y) has red = x / 255 and green = y / 255.
std::shared_ptr<Texture> gradient(bool readable = true) {
  Image image;
  image.width = 4;
  image.height = 3;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      image.rgba.insert(image.rgba.end(),
                        {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255});
  return Texture::fromImage(image, readable, "gradient");
}

TEST(Texture, BlocksReadRowsFromTheBottomLeft) {
  auto t = gradient();
  auto block = t->getPixels(1, 1, 2, 2);
  ASSERT_EQ(block.size(), 4u);
  // Row by row from the bottom: (1,1) (2,1) (1,2) (2,2).
  EXPECT_FLOAT_EQ(block[0].r * 255.f, 1.f);
  EXPECT_FLOAT_EQ(block[0].g * 255.f, 1.f);
  EXPECT_FLOAT_EQ(block[1].r * 255.f, 2.f);
  // Index 2 is the first pixel of the block's second row, so its green is y = 2.
  EXPECT_FLOAT_EQ(block[2].g * 255.f, 2.f);
  EXPECT_EQ(t->getPixels().size(), 12u);
}

TEST(Texture, BlocksNotWhollyInsideDoNothing) {
  struct Case {
    int x, y, w, h;
  };
  // The entries pass the left, right and top edges; the two with 2147483647 would overflow if the
  // bounds check added position and size.
  const Case outside[] = {{-1, 0, 2, 2}, {3, 0, 2, 1},          {0, 2, 1, 2},         {0, 0, 5, 3},
                          {4, 0, 1, 1},  {2147483647, 0, 1, 1}, {0, 0, 2147483647, 1}};
  for (const auto& c : outside) {
    auto t = gradient();
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    EXPECT_TRUE(t->getPixels(c.x, c.y, c.w, c.h).empty());
    // The sides are capped at 16 so that the huge block needs no huge buffer. Its count is then
    // wrong, but the bounds check refuses the block before the count is looked at.
    std::vector<Color> fill(static_cast<size_t>(std::min(c.w, 16)) * std::min(c.h, 16));
    EXPECT_FALSE(t->setPixels(c.x, c.y, c.w, c.h, fill));
    std::vector<uint8_t> bytes(fill.size() * 4);
    EXPECT_FALSE(t->getPixels32(c.x, c.y, c.w, c.h, bytes));
    EXPECT_FALSE(t->setPixels32(c.x, c.y, c.w, c.h, bytes));
    t->apply();
    // A refused write leaves nothing dirty, so apply() does not move the version from its starting
    // value of 1.
    EXPECT_EQ(t->version(), 1u);
  }
  auto t = gradient();
  EXPECT_TRUE(t->getPixels(0, 0, 0, 3).empty());
  EXPECT_FALSE(t->setPixels(0, 0, 2, -1, {}));
  // A colour count that does not match the block writes nothing.
  EXPECT_FALSE(t->setPixels(0, 0, 2, 2, std::vector<Color>(3)));
}

TEST(Texture, WritesRoundClampAndShowAtApply) {
  auto t = gradient();
  const std::vector<Color> written = {{0.5f, -1.f, 2.f, 0.2f}, {1.f / 255.f * 2.5f, 0, 0, 1}};
  ASSERT_TRUE(t->setPixels(2, 2, 2, 1, written));
  // Reads see the write at once; the drawn pixels only after apply.
  auto back = t->getPixels(2, 2, 2, 1);
  EXPECT_FLOAT_EQ(back[0].r * 255.f, 128.f);  // 127.5 rounds to even
  EXPECT_FLOAT_EQ(back[0].g, 0.f);
  EXPECT_FLOAT_EQ(back[0].b, 1.f);
  EXPECT_FLOAT_EQ(back[0].a * 255.f, 51.f);
  EXPECT_FLOAT_EQ(back[1].r * 255.f, 2.f);  // 2.5 rounds to even
  // Pixel (2, 2) starts at byte (2 * 4 + 2) * 4 = 40. The pointer stays valid across apply(),
  // which copies into the same buffer.
  const uint8_t* drawn = t->drawnPixels() + (2 * 4 + 2) * 4;
  // Still the gradient's red, x = 2, since the write has reached the working copy alone.
  EXPECT_EQ(drawn[0], 2);
  t->apply();
  EXPECT_EQ(drawn[0], 128);
  EXPECT_EQ(drawn[3], 51);
  EXPECT_GT(t->version(), 1u);
  // The gradient is opaque; the written alpha of 51 is what sets the flag.
  EXPECT_TRUE(t->hasTransparency());
}

TEST(Texture, ByteBlocksReadAndWriteThePixelsAsKept) {
  auto t = gradient();
  std::vector<uint8_t> block(2 * 2 * 4);
  ASSERT_TRUE(t->getPixels32(1, 1, 2, 2, block));
  EXPECT_EQ(block[0], 1);      // (1, 1) red
  EXPECT_EQ(block[4], 2);      // (2, 1) red
  // The block's second row starts at byte 2 * 4 = 8, and green is one byte further.
  EXPECT_EQ(block[8 + 1], 2);  // (1, 2) green
  block[3] = 7;                // (1, 1) alpha
  ASSERT_TRUE(t->setPixels32(1, 1, 2, 2, block));
  EXPECT_FLOAT_EQ(t->getPixel(1, 1).a * 255.f, 7.f);
  EXPECT_EQ(t->drawnPixels()[(1 * 4 + 1) * 4 + 3], 255) << "drawn at apply";
  t->apply();
  EXPECT_EQ(t->drawnPixels()[(1 * 4 + 1) * 4 + 3], 7);
  // A 2 x 2 block needs 16 bytes; one short is refused whole, not written in part.
  EXPECT_FALSE(t->setPixels32(0, 0, 2, 2, std::vector<uint8_t>(15))) << "a wrong byte count";
  EXPECT_FALSE(gradient(false)->getPixels32(0, 0, 2, 2, block)) << "not readable";
}

TEST(Texture, CopyIsIndependentReadableAndFreedWithItsOwner) {
  // The count covers the whole process, so the test compares against a baseline, not zero.
  size_t before = Texture::liveCount();
  auto source = gradient(false);
  EXPECT_TRUE(source->getPixels().empty());  // not readable
  EXPECT_FALSE(source->setPixels(0, 0, 1, 1, std::vector<Color>(1)));
  {
    auto copy = Texture::copy(*source);
    ASSERT_TRUE(copy->readable());
    EXPECT_EQ(copy->width(), 4);
    EXPECT_EQ(copy->height(), 3);
    copy->setPixel(3, 2, {0, 0, 0, 0});
    copy->apply();
    EXPECT_EQ(copy->getPixel(3, 2).a, 0.f);
    // Byte (2 * 4 + 3) * 4 + 3 = 47 is the alpha of the top-right pixel, the last of the source's
    // 48 bytes.
    EXPECT_EQ(source->drawnPixels()[(2 * 4 + 3) * 4 + 3], 255);
    EXPECT_EQ(Texture::liveCount(), before + 2);
  }
  // Leaving the block released the copy's sole owner; the source is still alive.
  EXPECT_EQ(Texture::liveCount(), before + 1);
}

TEST(Texture, RefusesBadSizes) {
  EXPECT_EQ(Texture::create(0, 4), nullptr);
  EXPECT_EQ(Texture::create(4097, 1), nullptr);
  Image broken;
  broken.width = 2;
  broken.height = 2;
  // A 2 x 2 picture needs 16 bytes, so 3 make it malformed.
  broken.rgba.resize(3);
  EXPECT_EQ(Texture::fromImage(broken), nullptr);
  auto t = Texture::create(2, 2, {1, 0, 0, 1});
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->hasTransparency());
  // The fill is opaque, so an alpha of 0 shows that the read fell outside the texture.
  EXPECT_EQ(t->getPixel(5, 5).a, 0.f);
}

}  // namespace
}  // namespace engine
