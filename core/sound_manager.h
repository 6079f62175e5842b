#pragma once
// All sound of the app: one looping music track, and any number of sound effects, each
// addressed by the id playEffect answers. It pauses with the game, follows the sound switch,
// fades the music out between steps, and removes finished effects by itself.

#include <memory>
#include <string>
#include <vector>

#include "core/service_init.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/task/task.h"

class SoundManager : public engine::Component, public ServiceInit {
 public:
  static constexpr int kMaxSndId = 1024;  // ids wrap to 1 after this one
  static constexpr float kMusicVolume = 0.7f;
  static constexpr float kFadeStep = 0.1f;       // volume per step
  static constexpr float kFadeInterval = 0.1f;   // game seconds per step
  static constexpr float kSilentVolume = 0.01f;  // a fade ends at or below this
  static constexpr const char* kPausePrefix = "[pause]";

  std::string typeName() const override { return "SoundManager"; }

  static SoundManager& getInstance();
  void init() override;

  // --- music ----------------------------------------------------------------------------
  void playBackground(const std::string& path);
  void stopBackground();
  void setBackgrounVolume(bool isEnabled);
  void reduceBackGround();
  void pauseBackground();
  void resumeBackground();

  // --- effects --------------------------------------------------------------------------
  // The effect's id, or -1 (and nothing plays) while sound is off.
  int playEffect(std::shared_ptr<engine::AudioClip> audioClip, float delay = 0.f,
                 bool isLoop = false, float volume = 1.f, float startTime = 0.f);
  int playEffect(const std::string& path, float delay = 0.f, bool isLoop = false,
                 float volume = 1.f, float startTime = 0.f);
  void stopEffect(int sndId);
  void stopAllEffect();
  void pauseAllEffect();
  void resumeAllEffect();
  void changeAllSound();

  void onUpdate() override;

  // --- fields ---------------------------------------------------------------------------
  static engine::Ref<SoundManager> instance;
  static int _sndId;
  static float volume;  // 1 with sound on, 0 off

  std::vector<engine::Ref<engine::SceneObject>> _audioObjList;
  float _prevVolume = 1.f;
  engine::Ref<engine::SceneObject> _backgroundObj;

 private:
  int takeSndId();
  bool sndIdHeld(int id) const;
  engine::AudioSource* musicSource() const;
  void destroyMusic(engine::SceneObject* music);
  void stopFades();
  bool fading() const;
  engine::Task fadeOut(engine::Ref<engine::AudioSource> track);

  std::vector<engine::TaskHandle> _fades;
  float _volumeBeforeFade = kMusicVolume;
};
