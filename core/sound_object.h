#pragma once
// The named sound clips a game carries (narrations, effects), filled by the content author on
// the game's template; the code only looks clips up by name.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

struct SoundObject {
  struct AudioInfo {
    std::string name;
    std::shared_ptr<engine::AudioClip> audioClip;
  };
  std::vector<AudioInfo> infoList;

  // The clip of the first entry with that name; none when there is none.
  std::shared_ptr<engine::AudioClip> getAudioClip(std::string_view name) const;
};
