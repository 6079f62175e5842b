/*
 * Turns rig JSON into a SkeletonData, finds its parts by name and samples its timelines at a given
 * time. Parsing checks the raw text, builds the JSON tree, then reads bones, slots, animations and
 * the initial animation in that order, because each section turns names into indices of lists
 * filled before it. The readers share one Reader that keeps the first error, and a false return
 * stops the chain. The caller receives either a complete rig or an error text, since a partly
 * filled rig is dropped on failure.
 */
#include "engine/skeleton/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/render/sprite.h"
#include "engine/skeleton/json_limits.h"

namespace engine {

// --- lookups ------------------------------------------------------------------------------

namespace {
// A linear scan that returns the first match, or -1 when there is none. The result is a position
// in the list, so it stays meaningful only while that list is not reordered.
template <class T>
int findByName(const std::vector<T>& list, std::string_view name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

int SlotData::findAttachment(std::string_view name) const {
  return findByName(attachments, name);
}
int SkeletonData::findBone(std::string_view name) const {
  return findByName(bones, name);
}
int SkeletonData::findSlot(std::string_view name) const {
  return findByName(slots, name);
}
int SkeletonData::findAnimation(std::string_view name) const {
  return findByName(animations, name);
}
// The pointer leads into the animations vector, so it is valid only while this SkeletonData lives
// and that vector is not changed.
const Animation* SkeletonData::animation(std::string_view name) const {
  int i = findAnimation(name);
  return i < 0 ? nullptr : &animations[static_cast<size_t>(i)];
}

// --- sampling -----------------------------------------------------------------------------

int Timeline::keyAt(float time) const {
  // First key whose time is after `time`; the one before it holds.
  auto it = std::upper_bound(keys.begin(), keys.end(), time,
                             [](float t, const Key& k) { return t < k.time; });
  // With keys at 0, 1, 1 and 2, time 1 finds the key at 2 (index 3) and returns 2, the later of
  // the two equal keys. A time before the first key finds index 0 and returns -1.
  return static_cast<int>(it - keys.begin()) - 1;
}

void Timeline::sample(float time, float out[4]) const {
  if (keys.empty()) return;
  int i = keyAt(time);
  // Before the first key the index is raised to 0, and the `time <= a.time` test below then
  // returns that key unblended.
  if (i < 0) i = 0;
  const Key& a = keys[static_cast<size_t>(i)];
  size_t next = static_cast<size_t>(i) + 1;
  // The size test comes first because `next` may be one past the end; nothing may read keys[next]
  // before it.
  if (next >= keys.size() || a.curve == CurveType::Stepped || time <= a.time) {
    std::copy(a.v, a.v + 4, out);
    return;
  }
  const Key& b = keys[next];
  float span = b.time - a.time;
  // Keys at 1 s and 3 s sampled at 1.5 s give t = 0.25. Since keyAt picked the last key at or
  // before `time`, b lies after it and the span is positive here; the other branch keeps the
  // division defined regardless.
  float t = span > 0.f ? (time - a.time) / span : 1.f;
  // All four channels are blended whatever the timeline type; the ones a type does not use hold 0
  // in both keys and stay 0.
  for (int c = 0; c < 4; ++c) out[c] = lerp(a.v[c], b.v[c], t);
}

// --- parsing ------------------------------------------------------------------------------

namespace {

using nlohmann::json;

// Reading helpers: each checks the JSON type and range and records the first error.
class Reader {
 public:
  // Doubles as the state of the whole parse: empty means no fault so far, so a message passed to
  // fail must not be empty.
  std::string error;
  bool ok() const { return error.empty(); }
  // Returns false so that a reader can report and leave in one statement. Later messages are
  // ignored, which keeps the first fault found as the one reported.
  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }

  // A missing key is a success and leaves `out` as it was, so the caller must put the default
  // there before the call.
  bool number(const json& obj, const char* key, float& out, float lo, float hi,
              const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    return numberValue(*it, out, lo, hi, where + "." + key);
  }
  bool numberValue(const json& v, float& out, float lo, float hi, const std::string& where) {
    if (!v.is_number()) return fail(where + ": expected a number");
    // The range is tested on the double, before narrowing, so a value too large for a float is
    // refused and not turned into infinity. The isfinite test is needed because NaN would pass
    // both comparisons.
    double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) return fail(where + ": number out of range");
    out = static_cast<float>(d);
    return true;
  }
  // Like number(), leaves `out` alone when an optional key is missing. The limit counts bytes, not
  // characters.
  bool text(const json& obj, const char* key, std::string& out, const std::string& where,
            bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) return required ? fail(where + ": missing \"" + key + "\"") : true;
    if (!it->is_string()) return fail(where + "." + key + ": expected text");
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > kMaxNameBytes) return fail(where + "." + key + ": text too long");
    out = s;
    return true;
  }
  bool boolean(const json& obj, const char* key, bool& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_boolean()) return fail(where + "." + key + ": expected true or false");
    out = it->get<bool>();
    return true;
  }
  bool color(const json& v, Color& out, const std::string& where) {
    if (v.is_string()) {
      auto parsed = parseHexColor(v.get_ref<const std::string&>());
      if (!parsed) return fail(where + ": expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
      out = *parsed;
      return true;
    }
    if (!v.is_array() || v.size() < 3 || v.size() > 4)
      return fail(where + ": expected a colour [r, g, b] or [r, g, b, a]");
    // Alpha starts at 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1). `out` is written only once every
    // component has passed.
    float c[4] = {1.f, 1.f, 1.f, 1.f};
    for (size_t i = 0; i < v.size(); ++i)
      if (!numberValue(v[i], c[i], -kMaxColor, kMaxColor, where)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  bool object(const json& v, const std::string& where) {
    return v.is_object() ? true : fail(where + ": expected an object");
  }
  // Callers test the size here before looping, so an oversized list costs no per-entry work.
  bool array(const json& v, size_t max, const std::string& where) {
    if (!v.is_array()) return fail(where + ": expected a list");
    if (v.size() > max) return fail(where + ": too many entries");
    return true;
  }
};

// Appends bones in file order and looks parents up among those already appended, which gives each
// parent a lower index than its child. A single pass from front to back can therefore compute
// parents before children.
bool readBones(Reader& r, const json& root, SkeletonData& data) {
  auto it = root.find("bones");
  if (it == root.end()) return r.fail("bones: missing");
  if (!r.array(*it, kMaxBones, "bones")) return false;
  if (it->empty()) return r.fail("bones: a skeleton needs at least one bone");
  for (size_t i = 0; i < it->size(); ++i) {
    const json& b = (*it)[i];
    std::string where = "bones[" + std::to_string(i) + "]";
    if (!r.object(b, where)) return false;
    BoneData bone;
    if (!r.text(b, "name", bone.name, where, true)) return false;
    // Names must be unique because parents, slots and timelines refer to bones by name, and a
    // lookup would only ever reach the first of two.
    if (data.findBone(bone.name) >= 0) return r.fail(where + ": bone \"" + bone.name + "\" twice");
    std::string parent;
    if (!r.text(b, "parent", parent, where, false)) return false;
    if (!parent.empty()) {
      bone.parent = data.findBone(parent);
      // A parent must come first, which also rules out cycles.
      if (bone.parent < 0) return r.fail(where + ": parent \"" + parent + "\" not defined before");
    } else if (i > 0) {
      // The first bone cannot name a parent either, as none is defined yet, so a loaded rig has
      // exactly one root, at index 0.
      return r.fail(where + ": only the first bone may have no parent");
    }
    // Scales may be negative, which mirrors the bone. Fields left out keep the defaults of
    // BoneData.
    if (!r.number(b, "x", bone.x, -kMaxCoord, kMaxCoord, where) ||
        !r.number(b, "y", bone.y, -kMaxCoord, kMaxCoord, where) ||
        !r.number(b, "rotation", bone.rotation, -kMaxAngle, kMaxAngle, where) ||
        !r.number(b, "scaleX", bone.scaleX, -kMaxScale, kMaxScale, where) ||
        !r.number(b, "scaleY", bone.scaleY, -kMaxScale, kMaxScale, where))
      return false;
    data.bones.push_back(std::move(bone));
  }
  return true;
}

// Fills one attachment from its JSON object, whose key in the slot is its name. The sprite is
// resolved last, once the given sizes have been read, because it only supplies the missing ones.
bool readAttachment(Reader& r, const std::string& name, const json& a, const std::string& where,
                    const SpriteResolver& resolve, AttachmentData& out) {
  if (!r.object(a, where)) return false;
  out.name = name;
  if (!r.text(a, "sprite", out.spriteName, where, false)) return false;
  std::string shape = "box";
  if (!r.text(a, "shape", shape, where, false)) return false;
  if (shape == "box") {
    out.shape = AttachmentShape::Box;
  } else if (shape == "ellipse") {
    out.shape = AttachmentShape::Ellipse;
  } else {
    return r.fail(where + ".shape: \"box\" or \"ellipse\"");
  }
  if (auto c = a.find("color"); c != a.end() && !r.color(*c, out.color, where + ".color"))
    return false;
  // Unlike the scales, width and height may not be negative; mirroring goes through scaleX and
  // scaleY.
  if (!r.number(a, "x", out.x, -kMaxCoord, kMaxCoord, where) ||
      !r.number(a, "y", out.y, -kMaxCoord, kMaxCoord, where) ||
      !r.number(a, "rotation", out.rotation, -kMaxAngle, kMaxAngle, where) ||
      !r.number(a, "scaleX", out.scaleX, -kMaxScale, kMaxScale, where) ||
      !r.number(a, "scaleY", out.scaleY, -kMaxScale, kMaxScale, where) ||
      !r.number(a, "width", out.width, 0.f, kMaxCoord, where) ||
      !r.number(a, "height", out.height, 0.f, kMaxCoord, where))
    return false;
  // `resolve` may be an empty std::function, and calling one throws, so it is tested first.
  // Without a resolver the name is kept and the sprite stays null.
  if (!out.spriteName.empty() && resolve) out.sprite = resolve(out.spriteName);
  if (out.sprite) {
    // Without a size of its own the quad shows the sprite at its own size.
    Vec2 size = out.sprite->unitSize();
    // The JSON is asked and not out.width, since a value of 1 could be either the default or
    // written by the rig. Each side is decided alone: a given width with no height takes only the
    // height from the sprite.
    if (!a.contains("width")) out.width = size.x;
    if (!a.contains("height")) out.height = size.y;
  }
  return true;
}

// Needs the bones to be loaded, as each slot stores its bone's index. The order of the list is
// kept because it is also the draw order.
bool readSlots(Reader& r, const json& root, SkeletonData& data, const SpriteResolver& resolve) {
  auto it = root.find("slots");
  if (it == root.end()) return true;
  if (!r.array(*it, kMaxSlots, "slots")) return false;
  for (size_t i = 0; i < it->size(); ++i) {
    const json& s = (*it)[i];
    std::string where = "slots[" + std::to_string(i) + "]";
    if (!r.object(s, where)) return false;
    SlotData slot;
    if (!r.text(s, "name", slot.name, where, true)) return false;
    if (data.findSlot(slot.name) >= 0) return r.fail(where + ": slot \"" + slot.name + "\" twice");
    std::string bone;
    if (!r.text(s, "bone", bone, where, true)) return false;
    slot.bone = data.findBone(bone);
    if (slot.bone < 0) return r.fail(where + ": unknown bone \"" + bone + "\"");
    if (auto c = s.find("color"); c != s.end() && !r.color(*c, slot.color, where + ".color"))
      return false;
    if (auto a = s.find("attachments"); a != s.end()) {
      if (!r.object(*a, where + ".attachments")) return false;
      if (a->size() > kMaxAttachmentsPerSlot) return r.fail(where + ": too many attachments");
      // nlohmann's default object type iterates its keys in sorted order, so attachment indices
      // follow the names and not the order in the file. Everything else must refer to attachments
      // by lookup, not by an assumed position.
      for (const auto& [name, value] : a->items()) {
        if (name.size() > kMaxNameBytes) return r.fail(where + ": attachment name too long");
        AttachmentData attachment;
        if (!readAttachment(r, name, value, where + ".attachments." + name, resolve, attachment))
          return false;
        slot.attachments.push_back(std::move(attachment));
      }
    }
    std::string setup;
    if (!r.text(s, "attachment", setup, where, false)) return false;
    if (!setup.empty()) {
      // Looked up only now, after all the slot's attachments are in place. With no setup
      // attachment named, the index stays at -1 and the slot starts out showing nothing.
      slot.attachment = slot.findAttachment(setup);
      if (slot.attachment < 0) return r.fail(where + ": unknown attachment \"" + setup + "\"");
    }
    data.slots.push_back(std::move(slot));
  }
  return true;
}

// Key times must ascend; the curve word belongs to the segment that starts at the key.
bool readKeyCommon(Reader& r, const json& k, const std::string& where, float previous, Key& key) {
  if (!r.object(k, where)) return false;
  if (!r.number(k, "time", key.time, 0.f, kMaxDuration, where)) return false;
  // Equal times are allowed and give an instant jump, since keyAt picks the later key at that
  // moment. A key without a time counts as 0, so it passes only while the keys before it are at 0
  // too.
  if (key.time < previous) return r.fail(where + ": key times must not go back");
  std::string curve = "linear";
  if (!r.text(k, "curve", curve, where, false)) return false;
  if (curve == "linear") {
    key.curve = CurveType::Linear;
  } else if (curve == "stepped") {
    key.curve = CurveType::Stepped;
  } else {
    return r.fail(where + ".curve: \"linear\" or \"stepped\"");
  }
  return true;
}

// One allowance for all keys and events of a rig. The limit per timeline alone would still let a
// great many timelines add up to a huge total.
struct KeyBudget {
  size_t left = kMaxTotalKeys;
  bool take(Reader& r, size_t n) {
    // Compared before subtracting, because `left` is unsigned: taking 5 from 3 would wrap to an
    // enormous allowance.
    if (n > left) return r.fail("animations: too many keys in all");
    left -= n;
    return true;
  }
};

bool readValueTimeline(Reader& r, const json& list, TimelineType type, int target,
                       const std::string& where, KeyBudget& budget, Timeline& out) {
  // The type and size check runs first, so the budget is charged only for a real list, and for its
  // full length before any key is stored.
  if (!r.array(list, kMaxKeysPerTimeline, where) || !budget.take(r, list.size())) return false;
  if (list.empty()) return r.fail(where + ": a timeline needs a key");
  out.type = type;
  out.target = target;
  float previous = 0.f;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& k = list[i];
    std::string at = where + "[" + std::to_string(i) + "]";
    Key key;
    if (!readKeyCommon(r, k, at, previous, key)) return false;
    switch (type) {
      // An axis left out stays at 0 for this type, and so does a missing rotation angle below.
      case TimelineType::Translate:
        if (!r.number(k, "x", key.v[0], -kMaxCoord, kMaxCoord, at) ||
            !r.number(k, "y", key.v[1], -kMaxCoord, kMaxCoord, at))
          return false;
        break;
      case TimelineType::Rotate:
        if (!r.number(k, "angle", key.v[0], -kMaxAngle, kMaxAngle, at)) return false;
        break;
      case TimelineType::Scale:
        // The neutral scale is 1, not the 0 a Key starts with, so {"x": 2} means (2, 1) and does
        // not flatten the bone.
        key.v[0] = key.v[1] = 1.f;
        if (!r.number(k, "x", key.v[0], -kMaxScale, kMaxScale, at) ||
            !r.number(k, "y", key.v[1], -kMaxScale, kMaxScale, at))
          return false;
        break;
      case TimelineType::Color: {
        Color c;
        auto v = k.find("color");
        // Colour is the one value here that must be present; the other types fall back to a
        // default.
        if (v == k.end()) return r.fail(at + ": missing \"color\"");
        if (!r.color(*v, c, at + ".color")) return false;
        key.v[0] = c.r, key.v[1] = c.g, key.v[2] = c.b, key.v[3] = c.a;
        break;
      }
      case TimelineType::Alpha:
        // A key without an alpha means fully opaque, not the 0 that Key starts with.
        key.v[0] = 1.f;
        if (!r.number(k, "alpha", key.v[0], -kMaxColor, kMaxColor, at)) return false;
        break;
      // Attachment lists go through readAttachmentTimeline, which needs the slot to resolve names;
      // the case only completes the switch.
      case TimelineType::Attachment:
        break;
    }
    previous = key.time;
    out.keys.push_back(key);
  }
  return true;
}

// Builds two parallel lists: keys[i] holds the time and names[i] the attachment index to show from
// then on. `slot` must be the one at index `target`, as the indices refer to its attachments.
bool readAttachmentTimeline(Reader& r, const json& list, const SlotData& slot, int target,
                            const std::string& where, KeyBudget& budget, Timeline& out) {
  if (!r.array(list, kMaxKeysPerTimeline, where) || !budget.take(r, list.size())) return false;
  if (list.empty()) return r.fail(where + ": a timeline needs a key");
  out.type = TimelineType::Attachment;
  out.target = target;
  float previous = 0.f;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& k = list[i];
    std::string at = where + "[" + std::to_string(i) + "]";
    Key key;
    if (!readKeyCommon(r, k, at, previous, key)) return false;
    // An attachment index cannot be blended, so the curve is forced to stepped whatever the key
    // says. A wrong curve word is still refused by readKeyCommon.
    key.curve = CurveType::Stepped;
    int index = -1;
    auto name = k.find("name");
    // A missing name is an error while an explicit null stores -1, so a forgotten field cannot
    // silently hide the slot.
    if (name == k.end()) return r.fail(at + ": missing \"name\" (null clears)");
    if (!name->is_null()) {
      if (!name->is_string()) return r.fail(at + ".name: expected text or null");
      index = slot.findAttachment(name->get_ref<const std::string&>());
      if (index < 0) return r.fail(at + ": unknown attachment");
    }
    previous = key.time;
    // Both lists grow together, after the last check that can fail, so their lengths stay equal.
    out.keys.push_back(key);
    out.names.push_back(index);
  }
  return true;
}

// Collects bone timelines, slot timelines and events into one Animation, tracking the latest time
// seen for the default duration. Bones and slots must be loaded already, since names are turned
// into indices here.
bool readAnimation(Reader& r, const std::string& name, const json& a, SkeletonData& data,
                   KeyBudget& budget, Animation& out) {
  std::string where = "animations." + name;
  if (!r.object(a, where)) return false;
  out.name = name;
  float lastKey = 0.f;
  // Key times ascend within a timeline, so looking at the last key is enough.
  auto noteEnd = [&](const Timeline& t) {
    if (!t.keys.empty()) lastKey = std::max(lastKey, t.keys.back().time);
  };
  if (auto bones = a.find("bones"); bones != a.end()) {
    if (!r.object(*bones, where + ".bones")) return false;
    for (const auto& [boneName, timelines] : bones->items()) {
      std::string at = where + ".bones." + boneName;
      int bone = data.findBone(boneName);
      if (bone < 0) return r.fail(at + ": unknown bone");
      if (!r.object(timelines, at)) return false;
      for (const auto& [kind, keys] : timelines.items()) {
        TimelineType type;
        if (kind == "translate") {
          type = TimelineType::Translate;
        } else if (kind == "rotate") {
          type = TimelineType::Rotate;
        } else if (kind == "scale") {
          type = TimelineType::Scale;
        } else {
          return r.fail(at + ": unknown timeline \"" + kind + "\"");
        }
        Timeline t;
        if (!readValueTimeline(r, keys, type, bone, at + "." + kind, budget, t)) return false;
        noteEnd(t);
        out.timelines.push_back(std::move(t));
      }
    }
  }
  if (auto slots = a.find("slots"); slots != a.end()) {
    if (!r.object(*slots, where + ".slots")) return false;
    for (const auto& [slotName, timelines] : slots->items()) {
      std::string at = where + ".slots." + slotName;
      int slot = data.findSlot(slotName);
      if (slot < 0) return r.fail(at + ": unknown slot");
      if (!r.object(timelines, at)) return false;
      for (const auto& [kind, keys] : timelines.items()) {
        Timeline t;
        bool ok;
        if (kind == "color") {
          ok = readValueTimeline(r, keys, TimelineType::Color, slot, at + ".color", budget, t);
        } else if (kind == "alpha") {
          ok = readValueTimeline(r, keys, TimelineType::Alpha, slot, at + ".alpha", budget, t);
        } else if (kind == "attachment") {
          // Attachment names are only meaningful within one slot, so that slot's data goes along
          // with its index.
          ok = readAttachmentTimeline(r, keys, data.slots[static_cast<size_t>(slot)], slot,
                                      at + ".attachment", budget, t);
        } else {
          return r.fail(at + ": unknown timeline \"" + kind + "\"");
        }
        if (!ok) return false;
        noteEnd(t);
        out.timelines.push_back(std::move(t));
      }
    }
  }
  if (auto events = a.find("events"); events != a.end()) {
    // Events draw on the same budget as keys, so they count towards the rig's total.
    if (!r.array(*events, kMaxKeysPerTimeline, where + ".events") ||
        !budget.take(r, events->size()))
      return false;
    float previous = 0.f;
    for (size_t i = 0; i < events->size(); ++i) {
      const json& e = (*events)[i];
      std::string at = where + ".events[" + std::to_string(i) + "]";
      if (!r.object(e, at)) return false;
      EventKey key;
      if (!r.number(e, "time", key.time, 0.f, kMaxDuration, at) ||
          !r.text(e, "name", key.name, at, true))
        return false;
      // Several events may share a time; they keep their order from the file.
      if (key.time < previous) return r.fail(at + ": event times must not go back");
      previous = key.time;
      lastKey = std::max(lastKey, key.time);
      out.events.push_back(std::move(key));
    }
  }
  // The default end is the last key or event: timelines ending at 0.4 s and an event at 0.6 s give
  // 0.6. A written duration then replaces it and may be longer, which holds the last keys, or
  // shorter than the last key.
  out.duration = lastKey;
  if (!r.number(a, "duration", out.duration, 0.f, kMaxDuration, where)) return false;
  return true;
}

bool readAnimations(Reader& r, const json& root, SkeletonData& data) {
  auto it = root.find("animations");
  if (it == root.end()) return true;
  if (!r.object(*it, "animations")) return false;
  if (it->size() > kMaxAnimations) return r.fail("animations: too many");
  // Created once outside the loop, so all animations of the rig share it.
  KeyBudget budget;
  for (const auto& [name, value] : it->items()) {
    if (name.size() > kMaxNameBytes) return r.fail("animations: name too long");
    Animation animation;
    if (!readAnimation(r, name, value, data, budget, animation)) return false;
    // Stored in sorted name order, as the object iterates that way, so an animation's index says
    // nothing about its place in the file.
    data.animations.push_back(std::move(animation));
  }
  return true;
}

// Runs after the animations are loaded, because it must confirm that the named one exists. When
// the entry is missing or null, data.initial stays empty and the rig names no starting animation.
bool readInitial(Reader& r, const json& root, SkeletonData& data) {
  auto it = root.find("initial");
  if (it == root.end() || it->is_null()) return true;
  if (!r.object(*it, "initial")) return false;
  InitialAnimation initial;
  // Read as a float because Reader has only one number check. With 64 tracks the range is 0 to 63,
  // and the floor test refuses 1.5, which the cast would otherwise cut to 1.
  float track = 0.f;
  if (!r.text(*it, "animation", initial.name, "initial", true) ||
      !r.number(*it, "track", track, 0.f, static_cast<float>(kMaxTracks - 1), "initial") ||
      !r.boolean(*it, "loop", initial.loop, "initial"))
    return false;
  if (track != std::floor(track)) return r.fail("initial.track: a whole number");
  initial.track = static_cast<int>(track);
  if (data.findAnimation(initial.name) < 0)
    return r.fail("initial: unknown animation \"" + initial.name + "\"");
  data.initial = std::move(initial);
  return true;
}

}  // namespace

SkeletonDataResult parseSkeletonData(std::string_view text, const SpriteResolver& resolve) {
  SkeletonDataResult result;
  // Works on the raw text, so a document it refuses never reaches the parser that builds the tree.
  if (auto problem = checkJsonShape(text)) {
    result.error = *problem;
    return result;
  }
  // The last argument turns parse exceptions off; bad syntax comes back as a discarded value,
  // tested next.
  json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    result.error = "not valid JSON";
    return result;
  }
  Reader r;
  auto data = std::make_shared<SkeletonData>();
  // Also covers `resolve`, which is called while slots are read: a std::exception thrown there
  // becomes an error text too.
  try {
    // The && chain stops at the first reader that fails, so no reader works with lists from a
    // broken section. The result of readInitial is not needed, as the Reader's error decides
    // below.
    if (r.object(root, "skeleton") && readBones(r, root, *data) &&
        readSlots(r, root, *data, resolve) && readAnimations(r, root, *data))
      readInitial(r, root, *data);
  } catch (const std::exception& e) {
    // The checks above keep nlohmann's accessors from throwing; this is the library boundary.
    r.fail(std::string("unreadable: ") + e.what());
  }
  if (!r.ok()) {
    result.error = r.error;
    return result;
  }
  // The rig is handed over only here, so a result converts to true exactly when no error was
  // recorded.
  result.data = std::move(data);
  return result;
}

}  // namespace engine
