/*
 * Gives the content tests something to load: types registered by name, a context that answers
 * lookups from two maps, and builders that make a whole pack in memory. A test fills TestContext
 * through picture() and the templates map, then passes it to parseOrFail() with JSON text. For a
 * real pack, examplePackFiles() joins a manifest with PNG and WAV bytes made here, and archiveOf()
 * turns that list into one archive.
 */
#include "engine/content/test_components.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>

#include "engine/content/pack_writer.h"

namespace engine::testing_content {

// One list serves every Probe in the process and nothing here empties it, so a test that checks it
// must clear it first.
std::vector<std::string>& Probe::calls() {
  static std::vector<std::string> list;
  return list;
}

RUMO_ENUM(Kind, {"NONE", Kind::NONE}, {"BIG", Kind::BIG}, {"SMALL", Kind::SMALL})

RUMO_RECORD(Slot) {
  type.field("index", &Slot::index)
      .field("pos", &Slot::pos)
      .field("picture", &Slot::picture)
      .field("holder", &Slot::holder);
}

RUMO_COMPONENT(Probe) {
  // Content uses these strings, not the member names, so changing one breaks the templates that
  // hold it. A call to "hit" with 3 takes count from its default 50 to 53.
  type.field("flag", &Probe::flag)
      .field("count", &Probe::count)
      .field("speed", &Probe::speed)
      .field("label", &Probe::label)
      .field("kind", &Probe::kind)
      .field("size", &Probe::size)
      .field("offset", &Probe::offset)
      .field("tint", &Probe::tint)
      .method("hit", &Probe::hit);
}

RUMO_COMPONENT(Holder) {
  type.field("target", &Holder::target)
      .field("probe", &Holder::probe)
      .field("objects", &Holder::objects)
      .field("picture", &Holder::picture)
      .field("pictures", &Holder::pictures)
      .field("prefab", &Holder::prefab)
      .field("slots", &Holder::slots)
      .field("click", &Holder::click);
}

std::shared_ptr<TestPicture> TestContext::picture(const std::string& name) {
  // A new name gets an empty entry that the next line fills, so later calls return the same object
  // and tests can compare pointers.
  auto& p = pictures[name];
  if (!p) p = std::make_shared<TestPicture>(TestPicture{name});
  return p;
}

std::shared_ptr<void> TestContext::asset(AssetKind kind, const std::string& name,
                                         std::string& error) {
  auto it = pictures.find(name);
  // Only sprites exist here: a known picture asked for as a texture fails just as an unknown name
  // does.
  if (kind != AssetKind::Sprite || it == pictures.end()) {
    error = std::string("no ") + assetKindName(kind) + " named " + name;
    return nullptr;
  }
  return it->second;
}

TemplateRef TestContext::templ(const std::string& name, std::string& error) {
  auto it = templates.find(name);
  if (it == templates.end()) {
    error = "no template named " + name;
    return nullptr;
  }
  return it->second;
}

RUMO_COMPONENT(AssetHolder) {
  type.field("sprite", &AssetHolder::sprite)
      .field("texture", &AssetHolder::texture)
      .field("clip", &AssetHolder::clip)
      .field("skeleton", &AssetHolder::skeleton)
      .field("controller", &AssetHolder::controller)
      .field("material", &AssetHolder::material)
      .field("prefab", &AssetHolder::prefab);
}

std::string pngBytes(int width, int height, Color color) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    // Channels must lie in 0 to 1. The cast drops the fraction, so 0.5 becomes 127.
    rgba[i] = static_cast<uint8_t>(color.r * 255);
    rgba[i + 1] = static_cast<uint8_t>(color.g * 255);
    rgba[i + 2] = static_cast<uint8_t>(color.b * 255);
    rgba[i + 3] = static_cast<uint8_t>(color.a * 255);
  }
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // The writer takes a C function pointer, so the lambda cannot capture and reaches the
        // output string through context.
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
      },
      &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

std::string wavBytes(double seconds) {
  const int rate = 8000;
  auto frames = static_cast<uint32_t>(seconds * rate);
  // The four zeros keep room for the RIFF size, known only at the end. Half a second gives 4000
  // frames, 8000 data bytes and 8044 bytes in all, so 8036 goes there: everything after the first
  // 8 bytes.
  std::string out = "RIFF0000WAVEfmt ";
  auto put32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(rate);
  put32(rate * 2);
  put16(2);
  put16(16);
  out += "data";
  put32(frames * 2);
  out.append(frames * 2, '\0');
  uint32_t riff = static_cast<uint32_t>(out.size() - 8);
  std::memcpy(out.data() + 4, &riff, 4);
  return out;
}

std::vector<std::pair<std::string, std::string>> examplePackFiles() {
  const char* skeleton = R"({"bones": [{"name": "root"}],
    "slots": [{"name": "body", "bone": "root", "attachment": "a",
               "attachments": {"a": {"sprite": "wheel"}}}],
    "animations": {"1": {"duration": 1.0}}})";
  const char* controller = R"({"states": {"roll": {"frames": ["wheel", "cell"]}}})";
  const char* manifest = R"({"format": 1,
    "textures": {"sheet": {"file": "textures/sheet.png", "readable": true}},
    "sprites": {"wheel": {"file": "sprites/wheel.png", "pivot": [0.5, 0], "pixelsPerUnit": 50},
                "cell": {"texture": "sheet", "rect": [2, 2, 4, 4]}},
    "clips": {"honk": {"file": "clips/honk.wav"}},
    "skeletons": {"car": {"file": "skeletons/car.json"}},
    "controllers": {"truck": {"file": "controllers/truck.json"}},
    "materials": {"mask": {"shader": "Sprite/Default", "stencil": "mask"}},
    "templates": {
      "Spare": {"components": [{"Holder": {"picture": null}}]},
      "Cart": {"components": [{"AssetHolder": {"sprite": "wheel", "texture": "sheet",
                  "clip": "honk", "skeleton": "car", "controller": "truck", "material": "mask",
                  "prefab": "Spare"}}],
               "children": [{"name": "Wheel", "components": [{"Holder": {"target": ""}}]}]}
    }})";
  // Each path must match a "file" entry in the manifest. The sheet is red by default and the wheel
  // blue, so pixels show which picture a sprite came from.
  return {{"pack.json", manifest},
          {"textures/sheet.png", pngBytes(8, 8)},
          {"sprites/wheel.png", pngBytes(10, 20, {0, 0, 1, 1})},
          {"clips/honk.wav", wavBytes(0.5)},
          {"skeletons/car.json", skeleton},
          {"controllers/truck.json", controller}};
}

std::string archiveOf(std::vector<std::pair<std::string, std::string>> files) {
  PackWriter writer;
  for (auto& [name, bytes] : files) writer.add(name, std::move(bytes));
  return writer.finish();
}

TemplateRef parseOrFail(const std::string& name, const std::string& text, TestContext& context) {
  std::string error;
  // Malformed JSON throws from json::parse and never reaches error, which carries only the
  // template parser's complaints.
  auto t = TemplateParser::parse(name, nlohmann::json::parse(text), context, error);
  // EXPECT lets the function go on, so after a failure the caller receives a null template and
  // must not use it.
  EXPECT_TRUE(t) << error;
  return t;
}

}  // namespace engine::testing_content
