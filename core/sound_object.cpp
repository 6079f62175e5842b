#include "core/sound_object.h"

std::shared_ptr<engine::AudioClip> SoundObject::getAudioClip(std::string_view name) const {
  for (const auto& info : infoList)
    if (info.name == name) return info.audioClip;
  return nullptr;
}
