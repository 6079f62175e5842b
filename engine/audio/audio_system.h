#pragma once
// AudioSystem: the world's sound service. It owns the backend (silent until the program asks
// for the mixer) and steps every playing source once per frame, in the begin phase, on the
// unscaled clock: a 1 s clip started in one frame has ended 60 frames later.

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/world.h"

namespace engine {

class AudioSystem : public Service {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  // Before the first sound: the mixer for a person listening.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }

  // Called by AudioSource.
  int nextPlayId() { return ++lastPlayId_; }
  void track(AudioSource& source);
  World& world() { return world_; }

 private:
  void step();

  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Ref<AudioSource>> sources_;
  int lastPlayId_ = 0;
};

}  // namespace engine
