/*
 * Turns a clip and an offset into samples the mixer reads straight from memory. voices_ keeps the
 * buffer and chunk behind a voice number, and owner_ leads back from a channel to its voice.
 * play() fills both; the other calls on a voice reach its channel through channelOf(). Whatever a
 * channel reads has to stay in voices_ until that channel is halted or done.
 */
#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/log/log.h"

namespace engine {

struct SdlAudioBackend::Converted {
  std::vector<uint8_t> bytes;
  int frameBytes = 0;
  int frequency = 0;
};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log(std::string("no audio device: ") + SDL_GetError());
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    log(std::string("no audio device: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // Read back, not assumed: convert() has to match what the mixer really runs at.
  Mix_QuerySpec(&frequency, &format, &channels);
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(frequency, channels, format));
}

SdlAudioBackend::SdlAudioBackend(int frequency, int channels, unsigned short format)
    : frequency_(frequency), channels_(channels), format_(format) {}

SdlAudioBackend::~SdlAudioBackend() {
  Mix_HaltChannel(-1);  // nothing reads the buffers below once this returns
  voices_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<SdlAudioBackend::Converted> SdlAudioBackend::convert(const AudioClip& clip) {
  if (auto* done = std::any_cast<std::shared_ptr<Converted>>(&clip.backendData())) return *done;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), clip.frequency(),
                        format_, static_cast<Uint8>(channels_), frequency_) < 0) {
    log(std::string("sound ") + clip.name() + " cannot be converted: " + SDL_GetError());
    return nullptr;
  }
  auto out = std::make_shared<Converted>();
  const size_t inBytes = clip.pcm().size() * sizeof(int16_t);
  cvt.len = static_cast<int>(inBytes);
  // SDL converts in place and may need up to len_mult times the input on the way: 16000 bytes with
  // a len_mult of 4 take 64000.
  out->bytes.resize(inBytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  if (inBytes) std::memcpy(out->bytes.data(), clip.pcm().data(), inBytes);
  if (cvt.needed) {
    cvt.buf = out->bytes.data();
    if (SDL_ConvertAudio(&cvt) != 0) {
      log(std::string("sound ") + clip.name() + " cannot be converted: " + SDL_GetError());
      return nullptr;
    }
    // play() counts frames from the size, so the scratch space past the result is cut off.
    out->bytes.resize(static_cast<size_t>(cvt.len_cvt));
  }
  out->frameBytes = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
  out->frequency = frequency_;
  clip.backendData() = out;
  return out;
}

int SdlAudioBackend::play(const std::shared_ptr<AudioClip>& clip, double offset, bool loop,
                          float volume) {
  if (!clip) return 0;
  auto data = convert(*clip);
  if (!data || data->frameBytes <= 0) return 0;
  const size_t frames = data->bytes.size() / static_cast<size_t>(data->frameBytes);
  // Whole frames keep the channels aligned: at 44100 Hz and 4 bytes a frame, 0.5 s is frame 22050,
  // byte 88200.
  size_t first = static_cast<size_t>(std::max(0.0, offset) * data->frequency);
  if (first >= frames) return 0;
  auto chunk = std::make_unique<Mix_Chunk>();
  // The samples belong to data, not to the chunk.
  chunk->allocated = 0;
  chunk->abuf = data->bytes.data() + first * static_cast<size_t>(data->frameBytes);
  chunk->alen = static_cast<Uint32>((frames - first) * static_cast<size_t>(data->frameBytes));
  chunk->volume = MIX_MAX_VOLUME;
  // The first -1 takes any free channel. Looping repeats the chunk, thus from the offset and not
  // from the clip's start.
  int channel = Mix_PlayChannel(-1, chunk.get(), loop ? -1 : 0);
  if (channel < 0 || channel >= kChannels) {
    if (!warnedFull_) log("every mixer channel is busy; a sound goes unheard");
    warnedFull_ = true;
    return 0;
  }
  // The channel is known only now. A volume of 0.7 x 128 = 89.6 is rounded to 90.
  Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
  // A channel whose clip ended by itself may be reused: its old voice loses it.
  if (int previous = owner_[channel]) voices_.erase(previous);
  int voice = ++nextVoice_;
  owner_[channel] = voice;
  // The mixer goes on reading both after this returns; moving the pointers leaves their targets in
  // place.
  voices_[voice] = Voice{channel, std::move(data), std::move(chunk)};
  return voice;
}

// A voice whose clip ran out keeps its entry until it is stopped or its channel is reused; from
// then on it yields -1 and calls on it do nothing.
int SdlAudioBackend::channelOf(int voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end() || owner_[it->second.channel] != voice) return -1;
  return it->second.channel;
}

void SdlAudioBackend::setVolume(int voice, float volume) {
  int channel = channelOf(voice);
  if (channel >= 0)
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::pause(int voice) {
  int channel = channelOf(voice);
  if (channel >= 0) Mix_Pause(channel);
}

void SdlAudioBackend::resume(int voice) {
  int channel = channelOf(voice);
  if (channel >= 0) Mix_Resume(channel);
}

void SdlAudioBackend::stop(int voice) {
  int channel = channelOf(voice);
  if (channel >= 0) {
    // Halted first, since erasing the voice frees the chunk the mixer reads.
    Mix_HaltChannel(channel);
    owner_[channel] = 0;
  }
  voices_.erase(voice);
}

int SdlAudioBackend::playingChannels() const {
  return Mix_Playing(-1);
}

}  // namespace engine
