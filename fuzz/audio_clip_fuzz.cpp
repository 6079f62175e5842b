// The WAV reader on arbitrary bytes: a clip comes from a downloaded pack.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/audio_clip.h"
#include "engine/log/trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto clip = engine::AudioClip::fromWav("fuzz", std::span(data, size));
  if (clip && clip->channels() > 0) (void)clip->pcm()[clip->pcm().size() / 2];
  engine::Trace::current().clear();  // refusals log; the trace would grow with every input
  return 0;
}
