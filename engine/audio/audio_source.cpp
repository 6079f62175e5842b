/*
 * Plays one main clip and overlapping one-shots, keeping the delay and position of each voice
 * itself and using the backend to make them heard. Playing makes a voice, writes it to the trace
 * and registers the source with the audio system; advance then moves each voice by the time step
 * until it ends or wraps. A voice's backend field steers the calls: 0 is not started, above 0 is a
 * backend voice, and -1 counts as playing but is not heard. Only values above 0 may be passed back
 * to the backend.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/log/log.h"
#include "engine/scene/scene_object.h"
#include "engine/time/time.h"

namespace engine {

AudioSystem& AudioSource::system() const {
  return world().service<AudioSystem>();
}

void AudioSource::setVolume(float volume) {
  volume_ = std::clamp(std::isfinite(volume) ? volume : 0.f, 0.f, 1.f);
  auto& backend = system().backend();
  // A voice still in its delay is skipped here and picks up the new volume when startBackend runs.
  if (main_ && main_->backend > 0) backend.setVolume(main_->backend, volume_);
  for (auto& v : oneShots_)
    if (v.backend > 0) backend.setVolume(v.backend, volume_ * v.scale);
}

AudioSource::Voice AudioSource::makeVoice(std::shared_ptr<AudioClip> clip, double delay,
                                          double position, float scale, bool oneShot, bool loop) {
  Voice v;
  v.clip = std::move(clip);
  v.id = system().nextPlayId();
  v.scale = scale;
  v.oneShot = oneShot;
  v.delay = std::max(0.0, delay);
  v.position = position;
  v.startFrame = world().time().frameCount();
  world().trace().add("sound", {{"clip", v.clip->name()},
                                {"id", v.id},
                                {"delay", static_cast<float>(v.delay)},
                                {"loop", loop},
                                {"volume", volume_ * scale},
                                {"start", static_cast<float>(position)}});
  // No delay: heard from this frame on.
  if (reached(0.0, v.delay)) startBackend(v, loop);
  return v;
}

void AudioSource::playDelayed(float delaySeconds) {
  // The old main voice goes first, so even a play that is refused below leaves it stopped;
  // one-shots play on.
  if (main_) end(*main_, true);
  main_.reset();
  if (!clip_) {
    log("audio source on " + object().name() + " has no clip to play");
    return;
  }
  if (!enabled() || !object().activeInHierarchy()) {
    log("audio source on inactive " + object().name() + " cannot play");
    return;
  }
  double delay = std::isfinite(delaySeconds) ? delaySeconds : 0.0;
  // Begins at startTime_, which setTime fills while there is no main voice and which stop or a
  // natural end puts back to 0.
  main_ = makeVoice(clip_, delay, startTime_, 1.f, false, loop_);
  lastId_ = main_->id;
  system().track(*this);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip || !object().activeInHierarchy()) return;
  float scale = std::clamp(std::isfinite(volumeScale) ? volumeScale : 0.f, 0.f, 1.f);
  oneShots_.push_back(makeVoice(std::move(clip), 0.0, 0.0, scale, true, false));
  system().track(*this);
}

void AudioSource::stop() {
  if (main_) end(*main_, true);
  main_.reset();
  for (auto& v : oneShots_) end(v, true);
  oneShots_.clear();
  startTime_ = 0;
}

// A voice in its delay is paused too: it has no backend voice yet, but the flag also halts its
// countdown in advanceVoice. Voices already in the wanted state are skipped, so they leave no
// second trace entry.
void AudioSource::setPausedAll(bool paused) {
  auto apply = [&](Voice& v) {
    if (v.paused == paused) return;
    v.paused = paused;
    if (v.backend > 0) {
      if (paused)
        system().backend().pause(v.backend);
      else
        system().backend().resume(v.backend);
    }
    world().trace().add(paused ? "sound_pause" : "sound_resume", {{"id", v.id}});
  };
  if (main_) apply(*main_);
  for (auto& v : oneShots_) apply(v);
}

void AudioSource::pause() {
  setPausedAll(true);
}
void AudioSource::unpause() {
  setPausedAll(false);
}

bool AudioSource::isPlaying() const {
  if (main_ && !main_->paused) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return !v.paused; });
}

bool AudioSource::isPaused() const {
  if (main_) return main_->paused;
  return !oneShots_.empty() && oneShots_.front().paused;
}

float AudioSource::time() const {
  return static_cast<float>(main_ ? main_->position : startTime_);
}

void AudioSource::setTime(float seconds) {
  double t = std::isfinite(seconds) ? std::max(0.f, seconds) : 0.0;
  if (!main_) {
    startTime_ = t;
    return;
  }
  if (main_->clip->lengthSeconds() > 0) t = std::min(t, main_->clip->lengthSeconds());
  main_->position = t;
  if (main_->backend) {  // a seek: the backend starts again from there
    // A voice marked -1 has nothing to stop, but the seek gives it another try at being heard.
    if (main_->backend > 0) system().backend().stop(main_->backend);
    main_->backend = 0;
    startBackend(*main_, loop_);
    // The restarted voice is playing, so a paused source has to be paused again after the seek.
    if (main_->paused && main_->backend > 0) system().backend().pause(main_->backend);
  }
}

void AudioSource::startBackend(Voice& v, bool loop) {
  float volume = volume_ * v.scale;
  v.backend = system().backend().play(v.clip, v.position, loop, volume);
  v.backendLoops = loop;
  v.backendFromStart = v.position <= 0.0;
  // A backend that could not start it (every channel busy) still counts it as playing: the
  // clocks stay right, the sound is only not heard.
  if (!v.backend) v.backend = -1;
}

void AudioSource::end(Voice& v, bool cutShort) {
  if (v.backend > 0) system().backend().stop(v.backend);
  v.backend = 0;
  // A clip that runs out by itself ends without a sound_stop entry.
  if (cutShort) world().trace().add("sound_stop", {{"id", v.id}});
}

bool AudioSource::advanceVoice(Voice& v, double dt, bool loop) {
  // The frame that made the voice doesn't count: time starts to pass for it on the next one.
  if (v.paused || v.startFrame == world().time().frameCount()) return true;
  double left = dt;
  if (!v.backend) {
    v.waited += dt;
    if (!reached(v.waited, v.delay)) return true;
    // The part of the step beyond the delay already belongs to the clip: 0.52 s waited on a 0.5 s
    // delay leaves 0.02 s to play.
    left = std::max(0.0, v.waited - v.delay);
    startBackend(v, loop);
  }
  v.position += left;
  const double length = v.clip->lengthSeconds();
  if (!reached(v.position, length)) return true;
  if (!loop || length <= 0) {
    end(v, false);
    return false;
  }
  // fmod copes with a step longer than the clip: position 5 in a 2 s clip becomes 1.
  v.position = std::fmod(v.position, length);
  if (reached(v.position, length) || v.position < kTimeEpsilon) v.position = 0;
  // A backend voice that began mid-clip, or without looping, starts over from the top.
  if (v.backend > 0 && (!v.backendLoops || !v.backendFromStart)) {
    system().backend().stop(v.backend);
    // The position is 0 just for the restart, so the new voice is marked as begun from the start
    // and later laps leave it alone; the clock then gets its remainder back.
    double at = v.position;
    v.position = 0;
    startBackend(v, true);
    v.position = at;
  }
  return true;
}

bool AudioSource::advance(double dt) {
  // A natural end also clears the start time, so the next play begins at the top.
  if (main_ && !advanceVoice(*main_, dt, loop_)) {
    lastId_ = main_->id;
    main_.reset();
    startTime_ = 0;
  }
  std::erase_if(oneShots_, [&](Voice& v) { return !advanceVoice(v, dt, false); });
  return main_ || !oneShots_.empty();
}

}  // namespace engine
