#pragma once
// AudioBackend: where sound is actually heard. The engine keeps every clock itself (delays,
// positions, loop boundaries, ends), so a backend only starts, changes and stops voices; the
// silent backend therefore times everything exactly as the mixer would.

#include <memory>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // A voice playing `clip` from `offset` seconds; 0 when none could start.
  virtual int play(const std::shared_ptr<AudioClip>& clip, double offset, bool loop,
                   float volume) = 0;
  virtual void setVolume(int voice, float volume) = 0;
  virtual void pause(int voice) = 0;
  virtual void resume(int voice) = 0;
  virtual void stop(int voice) = 0;
  virtual const char* name() const = 0;
};

// Heard by nobody: tests and headless runs.
class SilentAudioBackend : public AudioBackend {
 public:
  int play(const std::shared_ptr<AudioClip>&, double, bool, float) override { return ++voices_; }
  void setVolume(int, float) override {}
  void pause(int) override {}
  void resume(int) override {}
  void stop(int) override {}
  const char* name() const override { return "silent"; }

 private:
  int voices_ = 0;
};

}  // namespace engine
