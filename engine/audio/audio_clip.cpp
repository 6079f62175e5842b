/*
 * Turns the bytes of a WAV or Ogg Vorbis file, or ready samples, into a clip of interleaved 16-bit
 * samples. fromBytes picks the decoder by the leading bytes; the decoders check size, format and
 * length before they fill the sample buffer, and a refusal goes through one helper that logs the
 * reason and returns null. The WAV path walks the chunks by hand and converts each sample width it
 * accepts; the Ogg path leaves decoding to stb_vorbis and collects its output block by block.
 */
#include "engine/audio/audio_clip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/log/log.h"

namespace engine {
namespace {

constexpr int kMinFrequency = 8000;
constexpr int kMaxFrequency = 192000;
constexpr int kMaxChannels = 2;

// Built byte by byte, so the value is read as little-endian on any host and the pointer needs no
// alignment.
uint16_t u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The length test comes first, so short input gives false and memcmp stays inside the span.
bool startsWith(std::span<const uint8_t> b, const char* magic, size_t at = 0) {
  size_t n = std::strlen(magic);
  return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

std::shared_ptr<AudioClip> refuse(const std::string& name, const std::string& why) {
  log("sound " + sanitizeLogText(name) + " unreadable: " + why);
  return nullptr;
}

bool shapeAllowed(int frequency, int channels, double seconds) {
  return frequency >= kMinFrequency && frequency <= kMaxFrequency && channels >= 1 &&
         channels <= kMaxChannels && seconds <= AudioClip::kMaxSeconds;
}

struct WavFormat {
  uint16_t code = 0;  // 1 integer PCM, 3 float
  int channels = 0;
  int frequency = 0;
  int bits = 0;
  int blockAlign = 0;
};

}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromBytes(std::string name, std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxFileBytes) return refuse(name, "file too large");
  if (startsWith(bytes, "RIFF") && startsWith(bytes, "WAVE", 8))
    return fromWav(std::move(name), bytes);
  if (startsWith(bytes, "OggS")) return fromOgg(std::move(name), bytes);
  return refuse(name, "neither WAV nor Ogg");
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, int frequency, int channels,
                                                  std::vector<int16_t> interleaved) {
  // The order matters: a channel count of zero must be caught before the remainder and the
  // division, and max keeps a zero frequency from being a divisor before shapeAllowed refuses it.
  if (channels < 1 || interleaved.size() % static_cast<size_t>(channels) != 0 ||
      !shapeAllowed(frequency, channels,
                    static_cast<double>(interleaved.size()) / channels / std::max(frequency, 1)))
    return refuse(name, "unsupported sample layout");
  return std::make_shared<AudioClip>(std::move(name), frequency, channels, std::move(interleaved));
}

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string name, std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxFileBytes) return refuse(name, "file too large");
  if (!startsWith(bytes, "RIFF") || !startsWith(bytes, "WAVE", 8)) return refuse(name, "no WAVE");
  std::optional<WavFormat> format;
  std::span<const uint8_t> data;
  bool haveData = false;
  size_t at = 12;
  // Stops at the first data chunk, so the format chunk has to come before it; unknown chunks are
  // stepped over.
  while (at + 8 <= bytes.size() && !haveData) {
    const uint8_t* chunk = bytes.data() + at;
    // A size past the end (a truncated file, or a writer that streamed) keeps what is there.
    size_t size = std::min<size_t>(u32(chunk + 4), bytes.size() - at - 8);
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return refuse(name, "short format chunk");
      WavFormat f;
      f.code = u16(body);
      f.channels = u16(body + 2);
      // Capped to keep the cast to int positive; a capped rate is still far over kMaxFrequency and
      // gets refused below.
      f.frequency = static_cast<int>(std::min<uint32_t>(u32(body + 4), 1u << 30));
      f.blockAlign = u16(body + 12);
      f.bits = u16(body + 14);
      if (f.code == 0xfffe) {  // extensible: the real code leads the sub-format
        if (size < 26) return refuse(name, "short extensible format");
        f.code = u16(body + 24);
      }
      format = f;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = std::span(body, size);
      haveData = true;
    }
    // Chunks are padded to an even length: one of 3 bytes moves on by 8 + 3 + 1 = 12.
    at += 8 + size + (size & 1);
  }
  if (!format) return refuse(name, "no format chunk");
  if (!haveData) return refuse(name, "no data chunk");
  const WavFormat& f = *format;
  const bool intPcm = f.code == 1 && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  const bool floatPcm = f.code == 3 && f.bits == 32;
  if (!intPcm && !floatPcm) return refuse(name, "unsupported encoding");
  const int bytesPerSample = f.bits / 8;
  // For 16-bit stereo the block must be 2 * 2 = 4 bytes. The conversion loop relies on this
  // equality to stay inside the data, and the channel test keeps the next division from dividing
  // by zero.
  if (f.channels < 1 || f.blockAlign != bytesPerSample * f.channels)
    return refuse(name, "inconsistent format");
  const size_t frames = data.size() / static_cast<size_t>(f.blockAlign);
  if (!shapeAllowed(f.frequency, f.channels,
                    static_cast<double>(frames) / std::max(f.frequency, 1)))
    return refuse(name, "unsupported rate, channel count or length");

  std::vector<int16_t> pcm(frames * static_cast<size_t>(f.channels));
  const uint8_t* p = data.data();
  for (size_t i = 0; i < pcm.size(); ++i, p += bytesPerSample) {
    if (floatPcm) {
      float v;
      std::memcpy(&v, p, 4);
      // -0.5 gives -16383.5, which lround takes away from zero to -16384. NaN and infinities
      // become 0 without reaching the clamp.
      pcm[i] = std::isfinite(v)
                   ? static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f))
                   : int16_t{0};
    } else if (f.bits == 8) {
      // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      pcm[i] = static_cast<int16_t>((p[0] - 128) << 8);
    } else {
      // The top 16 bits of a little-endian signed sample.
      pcm[i] = static_cast<int16_t>(u16(p + bytesPerSample - 2));
    }
  }
  return std::make_shared<AudioClip>(std::move(name), f.frequency, f.channels, std::move(pcm));
}

std::shared_ptr<AudioClip> AudioClip::fromOgg(std::string name, std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxFileBytes) return refuse(name, "file too large");
  int error = 0;
  stb_vorbis* v =
      stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
  if (!v) return refuse(name, "broken Ogg Vorbis stream");
  stb_vorbis_info info = stb_vorbis_get_info(v);
  const int channels = info.channels;
  const int frequency = static_cast<int>(info.sample_rate);
  // The declared length serves as a first filter and a reserve hint; the loop below counts what is
  // really decoded.
  const unsigned declared = stb_vorbis_stream_length_in_samples(v);
  if (!shapeAllowed(frequency, channels, static_cast<double>(declared) / std::max(frequency, 1))) {
    // Once the open has succeeded, each way out has to close the decoder.
    stb_vorbis_close(v);
    return refuse(name, "unsupported rate, channel count or length");
  }
  // Decoding is bounded by the length limit, whatever the stream claims.
  const size_t maxFrames = static_cast<size_t>(kMaxSeconds * frequency);
  std::vector<int16_t> pcm;
  pcm.reserve(std::min<size_t>(declared, maxFrames) * static_cast<size_t>(channels));
  std::vector<short> buffer(4096 * static_cast<size_t>(channels));
  while (pcm.size() / static_cast<size_t>(channels) < maxFrames) {
    // The last argument counts shorts across all channels, while the result counts frames per
    // channel, hence the multiplication when appending.
    int frames = stb_vorbis_get_samples_short_interleaved(v, channels, buffer.data(),
                                                          static_cast<int>(buffer.size()));
    if (frames <= 0) break;
    pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + frames * channels);
  }
  stb_vorbis_close(v);
  if (pcm.empty()) return refuse(name, "no samples");
  // The last block can carry the total past the limit by up to 4095 frames, so the surplus is cut.
  pcm.resize(std::min(pcm.size(), maxFrames * static_cast<size_t>(channels)));
  return std::make_shared<AudioClip>(std::move(name), frequency, channels, std::move(pcm));
}

}  // namespace engine
