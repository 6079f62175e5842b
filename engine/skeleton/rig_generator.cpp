/*
 * Turns a short JSON description of parts, bones and animation lengths into the JSON of a rig with
 * bones, slots and simple motions. parseDescription checks the text and fills a RigDescription or
 * an error; generate builds the rig from it without checking again; generateFromDescription runs
 * the two in turn and returns text. The rule that a parent comes before its children carries
 * through to the bone order.
 */
#include "engine/skeleton/rig_generator.h"

#include <cmath>

#include "engine/skeleton/json_limits.h"

namespace engine {
namespace {

Json colorJson(Color c) {
  return Json::array({c.r, c.g, c.b, c.a});
}

// Parts and the default character, in skeleton units: a body standing on the origin with a
// head on top, so a person sees which way is up when it tilts.
std::vector<RigPart> defaultParts() {
  RigPart body{"body",      "",         true, AttachmentShape::Box, {0.95f, 0.6f, 0.2f, 1.f},
               {1.f, 1.2f}, {0.f, 0.6f}};
  RigPart head{"head",       "body",      true, AttachmentShape::Ellipse, {1.f, 0.85f, 0.6f, 1.f},
               {0.8f, 0.8f}, {0.f, 0.95f}};
  return {body, head};
}

// A colour far from `c`, so a change of colour is plain to see.
Color contrast(Color c) {
  // Channels within 0 to 1 stay there, and alpha is kept. The default body's 0.95, 0.6, 0.2
  // becomes 0.24, 0.7, 0.4.
  return {1.f - c.r * 0.8f, 1.f - c.g * 0.5f, 0.3f + c.b * 0.5f, c.a};
}

Json key(float time, Json values) {
  values["time"] = time;
  return values;
}

// One visible motion over the whole length, back to the setup pose at the end.
Json motion(size_t index, float d, const std::vector<RigPart>& parts) {
  Json anim = Json::object();
  anim["duration"] = d;
  const RigPart* first = nullptr;
  // The first shaped part carries the tilt and the colour change. Its bone and its slot share its
  // name, so one target serves both.
  for (const auto& p : parts)
    if (p.shaped) {
      first = &p;
      break;
    }
  std::string target = first ? first->name : "root";
  float h = d * 0.5f;
  // The position in the list picks the motion, so five animations in a row differ and the sixth
  // bounces again. Rest is 0 for translate and rotate but 1 for scale, which is a factor on the
  // setup pose.
  switch (index % 5) {
    case 0:  // bounce
      anim["bones"]["root"]["translate"] =
          Json::array({key(0, {{"x", 0}, {"y", 0}}), key(h, {{"x", 0}, {"y", 0.4f}}),
                       key(d, {{"x", 0}, {"y", 0}})});
      break;
    case 1:  // tilt to one side and the other
      anim["bones"][target]["rotate"] =
          Json::array({key(0, {{"angle", 0}}), key(d * 0.25f, {{"angle", 20}}),
                       key(d * 0.75f, {{"angle", -20}}), key(d, {{"angle", 0}})});
      break;
    case 2: {  // change colour and back
      // A colour key replaces the slot's colour instead of adding to it, so the first and last
      // keys must hold the part's own.
      Color c = first ? first->color : Color{};
      anim["slots"][target]["color"] = Json::array({key(0, {{"color", colorJson(c)}}),
                                                    key(h, {{"color", colorJson(contrast(c))}}),
                                                    key(d, {{"color", colorJson(c)}})});
      break;
    }
    case 3:  // squash and stretch
      anim["bones"]["root"]["scale"] =
          Json::array({key(0, {{"x", 1}, {"y", 1}}), key(h * 0.5f, {{"x", 1.25f}, {"y", 0.75f}}),
                       key(h * 1.5f, {{"x", 0.85f}, {"y", 1.2f}}), key(d, {{"x", 1}, {"y", 1}})});
      break;
    default:  // sway from side to side
      anim["bones"]["root"]["translate"] =
          Json::array({key(0, {{"x", 0}, {"y", 0}}), key(d * 0.25f, {{"x", -0.3f}, {"y", 0}}),
                       key(d * 0.75f, {{"x", 0.3f}, {"y", 0}}), key(d, {{"x", 0}, {"y", 0}})});
      break;
  }
  return anim;
}

bool readVec2(const nlohmann::ordered_json& v, Vec2& out) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  double x = v[0].get<double>(), y = v[1].get<double>();
  // The range is tested in double, before the narrowing to float, and out is written only when
  // both numbers pass.
  if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kMaxCoord || std::abs(y) > kMaxCoord)
    return false;
  out = {static_cast<float>(x), static_cast<float>(y)};
  return true;
}

bool readColor(const nlohmann::ordered_json& v, Color& out) {
  if (v.is_string()) {
    auto c = parseHexColor(v.get<std::string>());
    if (c) out = *c;
    return c.has_value();
  }
  // A list of three leaves alpha at 1. Values outside 0 to 1 are accepted up to kMaxColor in
  // either direction, which a hex colour cannot express.
  if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    double x = v[i].get<double>();
    if (!std::isfinite(x) || std::abs(x) > kMaxColor) return false;
    c[i] = static_cast<float>(x);
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace

RigDescriptionResult RigGenerator::parseDescription(std::string_view text) {
  using OJson = nlohmann::ordered_json;
  RigDescriptionResult result;
  auto fail = [&](std::string message) {
    // Every failure passes through here, so a result never holds both a description and an error.
    result.description.reset();
    result.error = std::move(message);
    return result;
  };
  if (auto problem = checkJsonShape(text)) return fail(*problem);
  // With exceptions off, bad text gives a discarded value instead of a throw. The ordered type
  // keeps the animations as written, which decides the motion each one gets.
  OJson root = OJson::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) return fail("a rig description is a JSON object");
  RigDescription d;
  auto nameOk = [](const OJson& v) {
    return v.is_string() && !v.get<std::string>().empty() &&
           v.get<std::string>().size() <= kMaxNameBytes;
  };
  // Serves two checks against the entries read so far: a new name must not be known, a parent must
  // be. Empty and "root" count as known, so no entry can be called root, while either is accepted
  // as a parent.
  auto known = [&](const std::string& name) {
    if (name.empty() || name == "root") return true;
    for (const auto& p : d.parts)
      if (p.name == name) return true;
    return false;
  };
  // Parts come first whatever the order in the text, so a bone may hang from a part but a part
  // cannot name an entry from bones.
  for (const char* list : {"parts", "bones"}) {
    // An empty parts list counts like a missing one. The names body and head are then taken, and a
    // bone using one fails as a duplicate.
    if (std::string(list) == "bones" && d.parts.empty()) {
      // The default character, so that pins can name its parts.
      d.parts = defaultParts();
    }
    auto it = root.find(list);
    if (it == root.end()) continue;
    if (!it->is_array() || it->size() > kMaxBones) return fail(std::string(list) + ": a list");
    for (const auto& p : *it) {
      // The contains test has to come first, because reading a missing key of a const object is
      // undefined.
      if (!p.is_object() || !p.contains("name") || !nameOk(p["name"]))
        return fail(std::string(list) + ": every entry needs a name");
      RigPart part;
      part.name = p["name"].get<std::string>();
      part.shaped = std::string(list) == "parts";
      if (known(part.name)) return fail(part.name + ": named twice (or \"root\")");
      if (auto v = p.find("parent"); v != p.end()) {
        // Accepting only earlier entries rules out cycles and a part that is its own parent.
        if (!v->is_string() || !known(v->get<std::string>()))
          return fail(part.name + ": the parent must be a part or bone defined before");
        part.parent = v->get<std::string>();
      }
      if (auto v = p.find("shape"); v != p.end()) {
        if (*v == "box") {
          part.shape = AttachmentShape::Box;
        } else if (*v == "ellipse") {
          part.shape = AttachmentShape::Ellipse;
        } else {
          return fail(part.name + ": shape \"box\" or \"ellipse\"");
        }
      }
      if (auto v = p.find("color"); v != p.end() && !readColor(*v, part.color))
        return fail(part.name + ": a colour \"#rrggbb\" or [r, g, b]");
      if (auto v = p.find("size");
          v != p.end() && (!readVec2(*v, part.size) || part.size.x < 0.f || part.size.y < 0.f))
        return fail(part.name + ": size [w, h], neither below 0");
      if (auto v = p.find("at"); v != p.end() && !readVec2(*v, part.at))
        return fail(part.name + ": at [x, y]");
      d.parts.push_back(std::move(part));
    }
  }
  auto anims = root.find("animations");
  if (anims == root.end() || !anims->is_object() || anims->empty() ||
      anims->size() > kMaxAnimations)
    return fail("animations: an object of names and lengths in seconds");
  for (const auto& [name, seconds] : anims->items()) {
    if (name.empty() || name.size() > kMaxNameBytes) return fail("animations: a bad name");
    if (!seconds.is_number()) return fail("animations." + name + ": a length in seconds");
    double s = seconds.get<double>();
    if (!std::isfinite(s) || s <= 0.0 || s > kMaxDuration)
      return fail("animations." + name + ": a length above 0");
    d.animations.push_back({name, static_cast<float>(s)});
  }
  if (auto v = root.find("initial"); v != root.end()) {
    InitialAnimation initial;
    if (v->is_string()) {
      initial.name = v->get<std::string>();
    } else if (v->is_object() && v->contains("animation") && (*v)["animation"].is_string()) {
      initial.name = (*v)["animation"].get<std::string>();
      if (auto t = v->find("track"); t != v->end()) {
        // The range is tested on 64 bits, before the cast to int could cut the value.
        if (!t->is_number_integer() || t->get<int64_t>() < 0 || t->get<int64_t>() >= kMaxTracks)
          return fail("initial.track: 0 to 63");
        initial.track = static_cast<int>(t->get<int64_t>());
      }
      if (auto l = v->find("loop"); l != v->end()) {
        if (!l->is_boolean()) return fail("initial.loop: true or false");
        initial.loop = l->get<bool>();
      }
    } else {
      return fail("initial: an animation name");
    }
    // The animations are already read at this point, so initial cannot name one that the rig will
    // lack.
    bool found = false;
    for (const auto& a : d.animations) found = found || a.name == initial.name;
    if (!found) return fail("initial: unknown animation \"" + initial.name + "\"");
    d.initial = std::move(initial);
  }
  result.description = std::move(d);
  return result;
}

Json RigGenerator::generate(const RigDescription& d) {
  Json out = Json::object();
  // The root goes first and each part follows its parent, since parsing refused any other order. A
  // description built elsewhere must keep to this, as nothing here sorts or checks it.
  out["bones"] = Json::array({Json{{"name", "root"}}});
  out["slots"] = Json::array();
  for (const auto& p : d.parts) {
    Json bone = {{"name", p.name},
                 {"parent", p.parent.empty() ? "root" : p.parent},
                 {"x", p.at.x},
                 {"y", p.at.y}};
    out["bones"].push_back(bone);
    // An entry from bones gets a bone but no slot, so it can move its children without showing
    // anything itself.
    if (!p.shaped) continue;
    Json attachment = {{"shape", p.shape == AttachmentShape::Ellipse ? "ellipse" : "box"},
                       {"width", p.size.x},
                       {"height", p.size.y}};
    out["slots"].push_back({{"name", p.name},
                            {"bone", p.name},
                            {"color", colorJson(p.color)},
                            {"attachment", "shape"},
                            {"attachments", {{"shape", attachment}}}});
  }
  Json animations = Json::object();
  for (size_t i = 0; i < d.animations.size(); ++i)
    animations[d.animations[i].name] = motion(i, d.animations[i].duration, d.parts);
  out["animations"] = animations;
  if (d.initial)
    out["initial"] = {
        {"track", d.initial->track}, {"animation", d.initial->name}, {"loop", d.initial->loop}};
  return out;
}

std::optional<std::string> RigGenerator::generateFromDescription(std::string_view json,
                                                                 std::string* error) {
  auto parsed = parseDescription(json);
  if (!parsed) {
    // The pointer may be null, and on success the string is left as it was.
    if (error) *error = parsed.error;
    return std::nullopt;
  }
  return generate(*parsed.description).dump(1);
}

}  // namespace engine
