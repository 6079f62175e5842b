#pragma once
// Bounds for the rig and controller JSON that arrives in downloaded packs: whatever a pack
// holds, loading it costs bounded time and memory and ends in data or a clean error.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace engine {

constexpr size_t kMaxJsonBytes = 8u << 20;
constexpr int kMaxJsonDepth = 32;  // a rig nests about six deep
constexpr size_t kMaxNameBytes = 256;
constexpr size_t kMaxBones = 512;
constexpr size_t kMaxSlots = 512;
constexpr size_t kMaxAttachmentsPerSlot = 64;
constexpr size_t kMaxAnimations = 256;
constexpr size_t kMaxKeysPerTimeline = 4096;
constexpr size_t kMaxTotalKeys = 100000;
constexpr size_t kMaxStates = 256;
constexpr size_t kMaxFramesPerState = 1024;
constexpr size_t kMaxParameters = 64;
constexpr size_t kMaxRules = 256;
constexpr size_t kMaxConditions = 16;
constexpr float kMaxCoord = 1e5f;  // skeleton units
constexpr float kMaxAngle = 1e5f;  // degrees
constexpr float kMaxScale = 1e4f;
constexpr float kMaxColor = 16.f;       // colours are stored unclamped, within reason
constexpr float kMaxDuration = 3600.f;  // seconds
constexpr float kMaxFps = 1000.f;

// Why the text cannot be JSON worth parsing (too large, nested too deep), or nothing. Checked
// before the parser runs, so that hostile nesting never reaches it.
std::optional<std::string> checkJsonShape(std::string_view text);

// "#rrggbb" or "#rrggbbaa" (the "#" optional) as a colour of 0..1 channels.
std::optional<Color> parseHexColor(std::string_view text);

}  // namespace engine
