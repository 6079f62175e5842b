#pragma once
// The id of a looping sound effect that a game keeps in a field (-1 while none plays). A
// handler that starts the loop again, say a second touchBegan without its touchEnded, must not
// lose the first one: it would play on for the rest of the scene.

#include <memory>

#include "engine/audio/audio_clip.h"

class LoopingSound {
 public:
  // Stops the loop the field holds, then starts `clip` looping and keeps its id there.
  static void play(int& sndId, std::shared_ptr<engine::AudioClip> clip, float volume = 1.f);
  // Stops the loop the field holds and sets it to -1.
  static void stop(int& sndId);
};
