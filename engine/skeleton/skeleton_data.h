#pragma once
// SkeletonData: the shared, read-only description of a rig as it arrives in a content pack:
// bones with their setup pose, slots with their setup attachment and colour, the attachments
// each slot can show, and the named animations with their timelines. Many skeleton objects
// play one SkeletonData; it is held by std::shared_ptr so it lives while any of them uses it.
// The JSON format is described in skeleton_format.md beside this file.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace engine {

class Sprite;  // engine/render

struct BoneData {
  std::string name;
  int parent = -1;  // index into SkeletonData::bones, always lower than this bone's own
  float x = 0.f, y = 0.f;
  float rotation = 0.f;  // degrees, counter-clockwise
  float scaleX = 1.f, scaleY = 1.f;
};

enum class AttachmentShape { Box, Ellipse };

// What a slot shows: a sprite region, or (for generated placeholder rigs) a flat shape, as a
// quad of `width` x `height` skeleton units centred at (x, y) in its bone's space.
struct AttachmentData {
  std::string name;
  std::string spriteName;          // empty: a flat shape
  std::shared_ptr<Sprite> sprite;  // resolved from spriteName by the loader's resolver
  AttachmentShape shape = AttachmentShape::Box;
  Color color;  // multiplies the sprite, or the shape's fill
  float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f;
  float width = 1.f, height = 1.f;
};

struct SlotData {
  std::string name;  // may contain "/"
  int bone = 0;
  Color color;
  int attachment = -1;  // setup attachment: index into `attachments`, -1 none
  std::vector<AttachmentData> attachments;
  int findAttachment(std::string_view name) const;
};

enum class CurveType { Linear, Stepped };

// One key of a value timeline: up to four values (x/y, angle, r/g/b/a, alpha), and the curve
// from this key to the next.
struct Key {
  float time = 0.f;
  float v[4] = {0.f, 0.f, 0.f, 0.f};
  CurveType curve = CurveType::Linear;
};

enum class TimelineType { Translate, Rotate, Scale, Color, Alpha, Attachment };

struct Timeline {
  TimelineType type = TimelineType::Translate;
  int target = 0;          // bone index (translate / rotate / scale) or slot index
  std::vector<Key> keys;   // ascending time
  std::vector<int> names;  // attachment timelines: per key an attachment index, -1 clears
  // The value at `time` into out[0..3] (untouched without keys). Before the first key the
  // first key holds, after the last the last.
  void sample(float time, float out[4]) const;
  // Index of the last key at or before `time`, -1 when time is before the first.
  int keyAt(float time) const;
};

struct EventKey {
  float time = 0.f;
  std::string name;
};

struct Animation {
  std::string name;
  float duration = 0.f;  // the animation's end, seconds
  std::vector<Timeline> timelines;
  std::vector<EventKey> events;  // ascending time
};

constexpr int kMaxTracks = 64;  // tracks 0 .. 63

struct InitialAnimation {
  int track = 0;
  std::string name;
  bool loop = true;
};

class SkeletonData {
 public:
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;  // in setup draw order, back to front
  std::vector<Animation> animations;
  std::optional<InitialAnimation> initial;

  int findBone(std::string_view name) const;
  int findSlot(std::string_view name) const;
  int findAnimation(std::string_view name) const;
  const Animation* animation(std::string_view name) const;
};

// Looks a sprite up by name; none for an unknown name (the attachment then draws nothing).
using SpriteResolver = std::function<std::shared_ptr<Sprite>(std::string_view name)>;

struct SkeletonDataResult {
  std::shared_ptr<SkeletonData> data;  // none on failure
  std::string error;                   // why, for the caller's log line
  explicit operator bool() const { return data != nullptr; }
};

// Parses skeleton JSON from a pack. Untrusted input: every size, index and number is checked,
// and a fault gives an error, never a crash. The caller logs the error with its context.
// Sprites named by attachments are looked up through `resolve` when one is given.
SkeletonDataResult parseSkeletonData(std::string_view json, const SpriteResolver& resolve = {});

}  // namespace engine
