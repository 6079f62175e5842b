/*
 * Steps the tracked sources each frame: track() lists a source, its tracked_ flag keeps it from
 * being listed twice, and step() drops it once it is gone or advance() returns false.
 */
#include "engine/audio/audio_system.h"

namespace engine {

AudioSystem::AudioSystem(World& world)
    : world_(world), backend_(std::make_unique<SilentAudioBackend>()) {
  world.addPhaseHook(Phase::Begin, [this] { step(); });
}

// A source that outlives the system must not stay marked as listed.
AudioSystem::~AudioSystem() {
  for (auto& ref : sources_)
    if (auto* s = ref.get()) s->tracked_ = false;
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
  if (backend) backend_ = std::move(backend);
}

void AudioSystem::track(AudioSource& source) {
  if (source.tracked_) return;
  source.tracked_ = true;
  sources_.emplace_back(&source);
}

void AudioSystem::step() {
  const double dt = world_.time().unscaledDeltaTime();
  std::erase_if(sources_, [&](const Ref<AudioSource>& ref) {
    AudioSource* s = ref.get();
    if (!s) return true;
    if (s->advance(dt)) return false;
    s->tracked_ = false;
    return true;
  });
}

}  // namespace engine
