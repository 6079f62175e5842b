#pragma once
// AudioClip: one decoded sound (a narration, a button click, a music track), shared by every
// source that plays it. The whole clip is decoded when it is made, so its length is known
// without playing it, and a broken file fails at load time instead of in a child's game.

#include <any>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
 public:
  static constexpr size_t kMaxFileBytes = 64 * 1024 * 1024;
  static constexpr double kMaxSeconds = 15 * 60;  // far over the longest music track

  // WAV (PCM 8/16/24/32-bit or float) or Ogg Vorbis, told apart by their first bytes; none
  // (and a log line) for anything else or a broken file.
  static std::shared_ptr<AudioClip> fromBytes(std::string name, std::span<const uint8_t> bytes);
  static std::shared_ptr<AudioClip> fromBytes(std::string name, std::string_view bytes) {
    return fromBytes(std::move(name),
                     std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  static std::shared_ptr<AudioClip> fromWav(std::string name, std::span<const uint8_t> bytes);
  static std::shared_ptr<AudioClip> fromOgg(std::string name, std::span<const uint8_t> bytes);
  // Interleaved 16-bit samples as they are (generated tones, tests).
  static std::shared_ptr<AudioClip> fromSamples(std::string name, int frequency, int channels,
                                                std::vector<int16_t> interleaved);

  const std::string& name() const { return name_; }
  float length() const { return static_cast<float>(lengthSeconds()); }
  double lengthSeconds() const {
    return frequency_ > 0 ? static_cast<double>(samples()) / frequency_ : 0.0;
  }
  // Sample frames per channel.
  int64_t samples() const {
    return channels_ > 0 ? static_cast<int64_t>(pcm_.size()) / channels_ : 0;
  }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  const std::vector<int16_t>& pcm() const { return pcm_; }

  // The audio backend's own form of this clip (a converted chunk), made on first play.
  std::any& backendData() const { return backendData_; }

  AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> interleaved)
      : name_(std::move(name)),
        frequency_(frequency),
        channels_(channels),
        pcm_(std::move(interleaved)) {}

 private:
  std::string name_;
  int frequency_;
  int channels_;
  std::vector<int16_t> pcm_;
  mutable std::any backendData_;
};

}  // namespace engine
