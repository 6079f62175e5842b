// The rig and flip-book controller loaders take JSON from downloaded packs: whatever the
// bytes, a load ends in data or a clean error, never a crash, a hang or unbounded memory. An
// accepted rig is also played a little, so that what the loader lets through is safe to run.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/animator/animator_controller.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/rig_generator.h"
#include "engine/skeleton/skeleton_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(bytes), size);

  auto rig = engine::parseSkeletonData(text);
  if (!rig && rig.error.empty()) __builtin_trap();
  if (rig) {
    engine::Skeleton skeleton(rig.data);
    engine::AnimationState state(rig.data);
    std::vector<engine::TrackEvent> events;
    int track = 0;
    for (const auto& animation : rig.data->animations) {
      state.setAnimation(track, animation.name, track % 2 == 0, 0.25f);
      track = (track + 1) % engine::kMaxTracks;
    }
    for (double dt : {0.0, 1.0 / 60.0, 0.5, 7.0}) {
      events.clear();
      state.update(dt, events);
      state.apply(skeleton);
      skeleton.updateWorldTransform();
      skeleton.bounds();
    }
  }

  auto controller = engine::parseAnimatorController(text);
  if (!controller && controller.error.empty()) __builtin_trap();

  auto description = engine::RigGenerator::parseDescription(text);
  if (!description && description.error.empty()) __builtin_trap();
  if (description) {
    // What the generator writes must load again.
    auto generated =
        engine::parseSkeletonData(engine::RigGenerator::generate(*description.description).dump());
    if (!generated) __builtin_trap();
  }
  return 0;
}
