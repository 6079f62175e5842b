/*
 * Registers the fields of both records by name so that content can fill them, and looks clips up
 * in list order, so a later entry with a duplicate name is not reached.
 */
#include "core/sound_object.h"

#include "engine/content/component_registry.h"

// Filled on a game's template: its list of named clips.
RUMO_RECORD(SoundObject::AudioInfo) {
  type.field("name", &SoundObject::AudioInfo::name)
      .field("audioClip", &SoundObject::AudioInfo::audioClip);
}
RUMO_RECORD(SoundObject) {
  type.field("infoList", &SoundObject::infoList);
}

std::shared_ptr<engine::AudioClip> SoundObject::getAudioClip(std::string_view name) const {
  for (const auto& info : infoList)
    if (info.name == name) return info.audioClip;
  return nullptr;
}
