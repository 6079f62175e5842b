#pragma once
// SdlAudioBackend: sound a person hears, through SDL2_mixer. Clips are converted once to the
// device's format and kept with the clip; each voice is one mixer channel.

#include <map>
#include <memory>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace engine {

class SdlAudioBackend : public AudioBackend {
 public:
  static constexpr int kChannels = 64;  // dozens of effects at once, and the music

  // None (and a log line) when no audio device opens.
  static std::unique_ptr<SdlAudioBackend> open();
  ~SdlAudioBackend() override;

  int play(const std::shared_ptr<AudioClip>& clip, double offset, bool loop, float volume) override;
  void setVolume(int voice, float volume) override;
  void pause(int voice) override;
  void resume(int voice) override;
  void stop(int voice) override;
  const char* name() const override { return "sdl2_mixer"; }

  // Mixer channels sounding now (for tests).
  int playingChannels() const;

  struct Converted;  // a clip in the device's format

 private:
  SdlAudioBackend(int frequency, int channels, unsigned short format);
  std::shared_ptr<Converted> convert(const AudioClip& clip);
  struct Voice {
    int channel = -1;
    std::shared_ptr<Converted> data;
    std::unique_ptr<Mix_Chunk> chunk;  // points into data
  };
  int channelOf(int voice) const;

  int frequency_;
  int channels_;
  unsigned short format_;
  std::map<int, Voice> voices_;
  int owner_[kChannels] = {};  // the voice each mixer channel plays
  int nextVoice_ = 0;
  bool warnedFull_ = false;
};

}  // namespace engine
