/*
 * Builds small WAV files in memory, field by field, and checks what the decoder makes of them:
 * layout and length, converted sample values, and refusal of broken or unsupported input. A spec
 * with workable defaults describes each file, so a case names only what differs. Ogg data comes
 * from a fixture on disk instead, which is also cut short to check that a truncated stream gives
 * no clip or one that is no longer than the whole.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}

// As it stands this describes a valid file: one second of 16-bit mono at 8000 Hz.
struct WavSpec {
  uint16_t code = 1;
  uint16_t channels = 1;
  uint32_t frequency = 8000;
  uint16_t bits = 16;
  uint32_t frames = 8000;
  bool extensible = false;
  bool oddChunkFirst = false;      // a LIST chunk of odd size before the format
  uint32_t declaredDataBytes = 0;  // 0: the real size
  int blockAlignDelta = 0;
};

// Given samples are written as they are and frames is then ignored; otherwise the data is filled
// with 0x10 bytes for that many frames.
std::string wav(const WavSpec& w, std::string samples = {}) {
  const uint32_t bytesPerSample = w.bits / 8;
  const uint32_t align = bytesPerSample * w.channels + static_cast<uint32_t>(w.blockAlignDelta);
  if (samples.empty())
    samples.assign(static_cast<size_t>(w.frames) * bytesPerSample * w.channels, '\x10');
  std::string body = "WAVE";
  if (w.oddChunkFirst) {
    body += "LIST";
    // The declared size leaves out the pad byte, so a reader that ignored padding would land one
    // byte early and miss the format.
    put32(body, 3);
    body += "abc";
    body += '\0';  // pad byte
  }
  body += "fmt ";
  // The 40 bytes are the 16 common ones plus 24: a 2-byte extension size, 2 for the valid bits, a
  // 4-byte channel mask and a 16-byte sub-format that starts with the real code.
  put32(body, w.extensible ? 40 : 16);
  put16(body, w.extensible ? 0xfffe : w.code);
  put16(body, w.channels);
  put32(body, w.frequency);
  put32(body, w.frequency * align);
  put16(body, align);
  put16(body, w.bits);
  if (w.extensible) {
    put16(body, 22);
    put16(body, w.bits);
    put32(body, 0);
    put16(body, w.code);
    body += std::string(14, '\0');
  }
  body += "data";
  put32(body, w.declaredDataBytes ? w.declaredDataBytes : static_cast<uint32_t>(samples.size()));
  body += samples;
  std::string out = "RIFF";
  put32(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

TEST(AudioClip, WavLayoutsDecodeWithTheirLength) {
  struct Case {
    const char* what;
    WavSpec params;
    float seconds;
    int channels;
  };
  // The last case claims 0xffffffff data bytes but holds 800 frames, so its length is 800 / 8000 =
  // 0.1 s.
  const Case cases[] = {
      {"16-bit mono", {}, 1.f, 1},
      {"8-bit stereo", {.channels = 2, .frequency = 22050, .bits = 8, .frames = 11025}, 0.5f, 2},
      {"24-bit", {.frequency = 48000, .bits = 24, .frames = 24000}, 0.5f, 1},
      {"32-bit int", {.bits = 32, .frames = 4000}, 0.5f, 1},
      {"float", {.code = 3, .bits = 32, .frames = 2000}, 0.25f, 1},
      {"extensible",
       {.channels = 2, .frequency = 44100, .frames = 44100, .extensible = true},
       1.f,
       2},
      {"odd chunk before the format", {.oddChunkFirst = true}, 1.f, 1},
      {"data size past the end", {.frames = 800, .declaredDataBytes = 0xffffffff}, 0.1f, 1},
  };
  for (const auto& c : cases) {
    auto clip = AudioClip::fromBytes("btn_1", wav(c.params));
    ASSERT_TRUE(clip) << c.what;
    EXPECT_EQ(clip->name(), "btn_1");
    EXPECT_FLOAT_EQ(clip->length(), c.seconds) << c.what;
    EXPECT_EQ(clip->channels(), c.channels) << c.what;
    EXPECT_EQ(clip->samples(),
              static_cast<int64_t>(c.seconds * static_cast<float>(c.params.frequency)))
        << c.what;
  }
}

TEST(AudioClip, SampleValuesBecomeSixteenBit) {
  std::string s;
  put16(s, 0x8000);  // most negative
  put16(s, 0x7fff);
  auto clip = AudioClip::fromBytes("a", wav({.frames = 2}, s));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->pcm()[0], -32768);
  EXPECT_EQ(clip->pcm()[1], 32767);

  std::string f;
  float values[] = {1.5f, -0.5f, NAN};
  for (float v : values) {
    // The float's bit pattern is copied out so that put32 can write it in little-endian order.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put32(f, bits);
  }
  clip = AudioClip::fromBytes("f", wav({.code = 3, .bits = 32, .frames = 3}, f));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->pcm()[0], 32767) << "clipped";
  EXPECT_EQ(clip->pcm()[1], -16384);
  EXPECT_EQ(clip->pcm()[2], 0) << "not a number is silence";

  // The length is given because the first byte is zero and would end a C string.
  std::string b("\x00\xff", 2);
  clip = AudioClip::fromBytes("b", wav({.bits = 8, .frames = 2}, b));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->pcm()[0], -32768);
  EXPECT_EQ(clip->pcm()[1], 127 << 8);
}

TEST(AudioClip, BrokenOrUnsupportedFilesGiveNoClip) {
  std::string good = wav({});
  // 36 bytes hold the 12-byte file header, an 8-byte chunk header and the 16-byte format, so the
  // cut falls just before the data chunk.
  std::string noData = good.substr(0, 36);
  std::string noFormat = "RIFF" + std::string("\x10\0\0\0", 4) + "WAVEdata" + std::string(4, '\0');
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The over-long file is 8-bit so that its 7,200,008 frames stay well under the file size limit;
  // the length limit of 900 s then refuses it, by 8 frames.
  const Case cases[] = {
      {"empty", ""},
      {"text", "not a sound"},
      {"riff header only", good.substr(0, 12)},
      {"no data chunk", noData},
      {"no format chunk", noFormat},
      {"adpcm", wav({.code = 2, .bits = 4})},
      {"12-bit", wav({.bits = 12})},
      {"three channels", wav({.channels = 3})},
      {"rate too low", wav({.frequency = 1000})},
      {"inconsistent block", wav({.blockAlignDelta = 1})},
      {"over fifteen minutes", wav({.bits = 8, .frames = 8000 * 60 * 15 + 8})},
      {"ogg magic only", "OggS" + std::string(40, '\0')},
  };
  for (const auto& c : cases) EXPECT_FALSE(AudioClip::fromBytes("x", c.bytes)) << c.what;
}

std::string readFixture(const char* name) {
  // Falls back to the working directory when the variable is unset. A file that can't be opened
  // gives an empty string, which the caller asserts on.
  const char* root = std::getenv("RUMO_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/engine/audio/testdata/" + name,
                   std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AudioClip, OggVorbisDecodesWithItsLength) {
  std::string ogg = readFixture("tone.ogg");
  ASSERT_FALSE(ogg.empty()) << "fixture missing";
  auto clip = AudioClip::fromBytes("narr", ogg);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_NEAR(clip->length(), 0.5f, 0.001f);
  int peak = 0;
  for (int16_t s : clip->pcm()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 5000) << "the tone is audible";
  // A cut-off download: no clip or a shorter one, never a crash.
  for (size_t cut : {size_t{10}, ogg.size() / 3, ogg.size() - 1}) {
    // Ten bytes still begin with the Ogg magic, so even the shortest cut reaches the Ogg decoder.
    auto part = AudioClip::fromBytes("narr", ogg.substr(0, cut));
    if (part) {
      EXPECT_LE(part->length(), clip->length());
    }
  }
}

}  // namespace
}  // namespace engine
