/*
 * Runs packs built in memory through Pack::fromArchive: a good one down to a live object, a table
 * of broken ones down to their reasons, and one that is unloaded while an object still uses it.
 * The usual input is examplePackFiles(), with one file replaced by withFile() or the manifest
 * changed by editedPack() before zipping, so a failed load can be traced to that one change.
 * zipWithNames() instead patches names into finished zip bytes.
 */
#include "engine/content/pack.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "engine/animator/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/component_registry.h"
#include "engine/content/instantiate.h"
#include "engine/content/pack_writer.h"
#include "engine/content/test_components.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine {
namespace {

using testing_content::archiveOf;
using testing_content::AssetHolder;
using testing_content::examplePackFiles;
using testing_content::Holder;
using Files = std::vector<std::pair<std::string, std::string>>;

// Works on its own copy of the list. A file already there is replaced in its place, so the order
// stays and the manifest remains where editedPack() expects it; an unknown name is appended.
Files withFile(Files files, const std::string& name, std::string bytes) {
  for (auto& [n, b] : files)
    if (n == name) {
      b = std::move(bytes);
      return files;
    }
  files.emplace_back(name, std::move(bytes));
  return files;
}

// The example pack with its manifest changed by `edit`.
std::string editedPack(const std::function<void(nlohmann::json&)>& edit) {
  Files files = examplePackFiles();
  // Relies on pack.json being the first of the example files; with another file in front, the
  // parse would throw or the edit would land in the wrong file.
  auto manifest = nlohmann::json::parse(files[0].second);
  edit(manifest);
  files[0].second = manifest.dump();
  return archiveOf(files);
}

// Assets are compared as shared pointers, so a reference inside the pack and a lookup by name must
// give the very same object; an equal copy would fail.
TEST(PackTest, RoundTripFromArchiveToInstanceKeepsEveryAssetAndReference) {
  auto result = Pack::fromArchive(archiveOf(examplePackFiles()), "demo");
  ASSERT_TRUE(result) << result.error;
  Pack& pack = *result.pack;
  EXPECT_EQ(pack.name(), "demo");

  auto wheel = pack.sprite("wheel");
  ASSERT_TRUE(wheel);
  EXPECT_EQ(wheel->name(), "wheel");
  EXPECT_EQ(wheel->rect().size(), (Vec2{10, 20}));
  EXPECT_EQ(wheel->normalizedPivot(), (Vec2{0.5f, 0.f}));
  EXPECT_EQ(wheel->pixelsPerUnit(), 50.f);
  auto cell = pack.sprite("cell");
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->texture(), pack.texture("sheet")) << "a region of the named texture";
  EXPECT_TRUE(pack.texture("sheet")->readable());
  EXPECT_EQ(cell->rect(), (Rect{2, 2, 4, 4}));
  EXPECT_NEAR(pack.clip("honk")->length(), 0.5f, 1e-3);
  EXPECT_EQ(pack.skeleton("car")->slots[0].attachments[0].sprite, wheel);
  EXPECT_EQ(pack.controller("truck")->states[0].frames[1], cell);
  EXPECT_EQ(pack.material("mask")->stencil(), StencilMode::Mask);

  World world;
  TemplateRef cart = pack.findTemplate("Cart");
  ASSERT_TRUE(cart);
  SceneObject* o = instantiate(*cart, nullptr);
  auto* holder = o->getComponent<AssetHolder>();
  EXPECT_EQ(holder->sprite, wheel);
  EXPECT_EQ(holder->texture, pack.texture("sheet"));
  EXPECT_EQ(holder->clip, pack.clip("honk"));
  EXPECT_EQ(holder->skeleton, pack.skeleton("car"));
  EXPECT_EQ(holder->controller, pack.controller("truck"));
  EXPECT_EQ(holder->material, pack.material("mask"));
  EXPECT_EQ(holder->prefab, pack.findTemplate("Spare"));
  // The wheel's target was written in the template but must point at the new root object, so
  // references between objects are resolved per instance.
  EXPECT_EQ(o->find("Wheel")->getComponent<Holder>()->target.get(), o);
  Json shown = ComponentRegistry::instance().inspect(*holder);
  EXPECT_EQ(shown["sprite"], "wheel") << "inspection names the assets";
  EXPECT_EQ(shown["clip"], "honk");
  // Looked up as "car" but shown as "skeleton": the inspected text need not be the manifest's key.
  EXPECT_EQ(shown["skeleton"], "skeleton");
  EXPECT_EQ(shown["prefab"], "Spare");

  EXPECT_FALSE(pack.sprite("Wheel")) << "names are case-sensitive";
  EXPECT_FALSE(pack.findTemplate("Nope"));
  EXPECT_FALSE(pack.clip("wheel")) << "a name is looked up with its kind";
}

// Hand-made zip bytes: one stored file named `name`.
std::string zipWithNames(const std::vector<std::string>& names) {
  PackWriter writer;
  for (size_t i = 0; i < names.size(); ++i)
    writer.add("f" + std::to_string(i) + "xxxxxxxx", "data", false);
  std::string bytes = writer.finish();
  // Same-length renames in both the local and the central headers.
  for (size_t i = 0; i < names.size(); ++i) {
    std::string from = "f" + std::to_string(i) + "xxxxxxxx";
    std::string to = names[i];
    // Zip headers record name lengths and offsets, so the length must not change: names are cut or
    // padded to the placeholder's ten characters. "../../etc/pw" becomes "../../etc/", still
    // refused for its "..", and "pack.json" becomes "pack.json_" in both entries, still a
    // duplicate.
    to.resize(from.size(), '_');
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
      bytes.replace(at, from.size(), to);
  }
  return bytes;
}

TEST(PackTest, BadPacksFailTheLoadWithAReason) {
  std::string good = archiveOf(examplePackFiles());
  // The loop below changes 30 bytes and keeps the length. The zip directory sits at the end of the
  // archive and stays intact, so the fault is in the file's data, not in the listing.
  std::string damaged = good;
  // Flip bytes inside the deflated manifest (the first entry's data after its header).
  for (size_t i = 60; i < 90; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);

  PackLimits small;
  small.maxEntryBytes = 300;

  // `message` is a fragment the reason must contain, not its whole text; the truncated file
  // expects just the pack's prefix.
  struct Row {
    const char* what;
    std::string bytes;
    PackLimits limits;
    const char* message;
  };
  const Row rows[] = {
      {"an HTTP error page saved as a pack",
       "<html><body><h1>404 Not Found</h1></body></html>",
       {},
       "not a pack: the file is no zip"},
      {"an empty file", "", {}, "not a pack"},
      {"a truncated file", good.substr(0, good.size() / 2), {}, "pack demo: "},
      {"a damaged archive", damaged, {}, "damaged pack"},
      {"an oversized entry", good, small, "is larger than 300 bytes"},
      {"a zip without a manifest", archiveOf({{"a.txt", "x"}}), {}, "it has no pack.json"},
      {"a name leading out", zipWithNames({"../../etc/pw"}), {}, "forbidden name"},
      {"an absolute name", zipWithNames({"/etc/passwd1"}), {}, "forbidden name"},
      {"a duplicate name", zipWithNames({"pack.json", "pack.json"}), {}, "twice"},
      {"another format", editedPack([](auto& m) { m["format"] = 2; }), {}, "format 2"},
      {"a manifest that is no JSON",
       archiveOf(withFile(examplePackFiles(), "pack.json", "{\"format\": 1,")),
       {},
       "pack.json is not valid JSON"},
      {"hostile nesting",
       archiveOf(withFile(examplePackFiles(), "pack.json", std::string(100000, '['))),
       {},
       "nesting deeper than"},
      {"an unknown section",
       editedPack([](auto& m) { m["extras"] = nlohmann::json::object(); }),
       {},
       "unknown section \"extras\""},
      {"an unknown component",
       editedPack([](auto& m) {
         // A brace list of string and value pairs becomes a JSON object, so this swaps Spare's
         // first component for one with the key "Ghost".
         m["templates"]["Spare"]["components"][0] = {{"Ghost", {}}};
       }),
       {},
       "template Spare: object Spare: unknown component type Ghost"},
      {"a missing asset",
       editedPack([](auto& m) {
         m["templates"]["Cart"]["components"][0]["AssetHolder"]["clip"] = "quack";
       }),
       {},
       "AssetHolder.clip: no clip named quack"},
      {"a wrong asset type",
       editedPack([](auto& m) {
         // "wheel" does exist, but as a sprite: the field's kind decides where the name is looked
         // up, so the reason reads as for a missing clip.
         m["templates"]["Cart"]["components"][0]["AssetHolder"]["clip"] = "wheel";
       }),
       {},
       "no clip named wheel"},
      {"a missing file",
       editedPack([](auto& m) { m["clips"]["honk"]["file"] = "clips/gone.wav"; }),
       {},
       "clip honk: the pack has no file clips/gone.wav"},
      {"a picture that is no picture",
       editedPack([](auto& m) { m["sprites"]["wheel"]["file"] = "clips/honk.wav"; }),
       {},
       "sprite wheel: its picture clips/honk.wav is no PNG or JPEG"},
      {"a sound that is no sound",
       editedPack([](auto& m) { m["clips"]["honk"]["file"] = "sprites/wheel.png"; }),
       {},
       "is no WAV or Ogg"},
      {"a skeleton naming a missing sprite",
       archiveOf(withFile(examplePackFiles(), "skeletons/car.json",
                          R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root",
                              "attachment": "a", "attachments": {"a": {"sprite": "lost"}}}]})")),
       {},
       "no sprite named lost"},
      {"a sprite outside its texture",
       editedPack([](auto& m) {
         // Plain numbers in braces become a JSON array: x, y, width, height. This rect reaches 12
         // on both axes.
         m["sprites"]["cell"]["rect"] = {4, 4, 8, 8};
       }),
       {},
       "\"rect\" lies outside its texture"},
      {"an unknown shader",
       editedPack([](auto& m) { m["materials"]["mask"]["shader"] = "X"; }),
       {},
       "unknown shader X"},
      {"an animation its skeleton lacks",
       editedPack([](auto& m) {
         // The skeleton "car" resolves, so the load gets as far as checking one field against the
         // other, and the reason names the component instead of a field.
         m["templates"]["Spare"]["components"][0] = {
             {"SkeletonAnimation", {{"skeletonData", "car"}, {"initialAnimation", "9"}}}};
       }),
       {},
       "template Spare: object Spare: SkeletonAnimation: its skeleton has no animation \"9\""},
      {"a template cycle",
       editedPack([](auto& m) {
         // Cart's prefab is already Spare, so this closes the loop Cart, Spare, Cart. The load has
         // to end with a reason instead of recursing without end.
         m["templates"]["Spare"]["components"][0] = {{"AssetHolder", {{"prefab", "Cart"}}}};
       }),
       {},
       "refers back to itself"},
  };
  for (const auto& row : rows) {
    auto result = Pack::fromArchive(row.bytes, "demo", row.limits);
    EXPECT_FALSE(result) << row.what;
    EXPECT_NE(result.error.find(row.message), std::string::npos)
        << row.what << "\n  gave: " << result.error;
    // rfind() from position 0 is a starts-with test: whichever layer found the fault, the reason
    // must open with the pack's name, as in "pack demo: not a pack: ...".
    EXPECT_EQ(result.error.rfind("pack demo: ", 0), 0u) << row.what << ": " << result.error;
  }
}

TEST(PackTest, AnUnloadedPackLetsGoWhileLiveObjectsKeepWhatTheyUse) {
  auto result = Pack::fromArchive(archiveOf(examplePackFiles()), "demo");
  ASSERT_TRUE(result);
  World world;
  SceneObject* o = instantiate(*result.pack->findTemplate("Cart"), nullptr);
  // Weak pointers let the test watch the assets without keeping them alive. They are taken before
  // unload(), after which lookups give none.
  std::weak_ptr<Sprite> wheel = result.pack->sprite("wheel");
  std::weak_ptr<AudioClip> honk = result.pack->clip("honk");
  std::weak_ptr<Texture> sheet = result.pack->texture("sheet");

  result.pack->unload();
  EXPECT_TRUE(result.pack->unloaded());
  EXPECT_FALSE(result.pack->sprite("wheel")) << "the pack itself offers nothing more";
  EXPECT_FALSE(result.pack->findTemplate("Cart"));
  // lock() on an expired pointer gives null, which would equal an empty field, so the expired()
  // check that follows is needed as well.
  EXPECT_EQ(o->getComponent<AssetHolder>()->sprite, wheel.lock()) << "the live object keeps it";
  EXPECT_FALSE(wheel.expired());
  EXPECT_FALSE(sheet.expired()) << "held through the live object's controller and texture field";

  // A frame runs between destroy() and the checks, so the test does not depend on destroy()
  // freeing the object at once. The unloaded pack is still alive here, which shows that it holds
  // neither asset.
  world.destroy(o);
  world.frame();
  EXPECT_TRUE(wheel.expired()) << "gone with the last object that used it";
  EXPECT_TRUE(honk.expired());
}

}  // namespace
}  // namespace engine
