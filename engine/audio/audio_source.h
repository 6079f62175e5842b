#pragma once
// AudioSource: a component that plays one clip (and any one-shots) on its object: after a
// delay, from a start time, looping or not, at a volume that applies at once. It runs on the
// unscaled clock: the game's pause (time scale 0) does not stop it, only pause() does.
// Every start is traced as "sound" and every cut-short play as "sound_stop".

#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
 public:
  std::string typeName() const override { return "AudioSource"; }

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void setClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
  float volume() const { return volume_; }
  void setVolume(float volume);  // 0..1, heard at once
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }

  // Starts the clip (again, from the start time); nothing without a clip.
  void play() { playDelayed(0.f); }
  // Counts as playing while it waits; stopped or destroyed meanwhile, it is never heard.
  void playDelayed(float delaySeconds);
  // The clip once more beside whatever plays, at volume() x volumeScale.
  void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.f);
  void stop();
  // Freezes the delay and the position of everything this source plays.
  void pause();
  void unpause();

  // Waiting or sounding and not paused; false once a non-looping clip's length has passed.
  bool isPlaying() const;
  bool isPaused() const;
  // Seconds into the clip; set before play() it is the start position, while playing a seek.
  float time() const;
  void setTime(float seconds);
  // The trace id of the latest play() (0 before any), unique within the world.
  int playId() const { return main_ ? main_->id : lastId_; }

  void onDisable() override { stop(); }
  void onDestroy() override { stop(); }

 private:
  friend class AudioSystem;
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    int id = 0;
    float scale = 1.f;
    bool oneShot = false;
    double delay = 0;
    double waited = 0;
    double position = 0;
    bool paused = false;
    int backend = 0;  // the backend's voice once the delay is over
    bool backendLoops = false;
    bool backendFromStart = false;
    uint64_t startFrame = 0;
  };
  Voice makeVoice(std::shared_ptr<AudioClip> clip, double delay, double position, float scale,
                  bool oneShot, bool loop);
  // One frame of unscaled time; false once nothing of this source plays any more.
  bool advance(double dt);
  bool advanceVoice(Voice& v, double dt, bool loop);
  void startBackend(Voice& v, bool loop);
  void end(Voice& v, bool cutShort);
  void setPausedAll(bool paused);
  AudioSystem& system() const;

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.f;
  bool loop_ = false;
  double startTime_ = 0;
  std::optional<Voice> main_;
  std::vector<Voice> oneShots_;
  int lastId_ = 0;
  bool tracked_ = false;
};

}  // namespace engine
