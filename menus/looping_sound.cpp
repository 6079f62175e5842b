/*
 * Starts and stops looping effects through SoundManager; the caller's id field is the state kept
 * between calls.
 */
#include "menus/looping_sound.h"

#include "core/sound_manager.h"

void LoopingSound::play(int& sndId, std::shared_ptr<engine::AudioClip> clip, float volume) {
  stop(sndId);
  sndId = SoundManager::getInstance().playEffect(std::move(clip), 0.f, true, volume);
}

void LoopingSound::stop(int& sndId) {
  if (sndId != -1) SoundManager::getInstance().stopEffect(sndId);
  sndId = -1;
}
