/*
 * Checks the packer end to end: each test writes a small content tree into a temporary folder,
 * runs packAll on it, and looks at the result through the engine's own Pack loader, as raw bytes
 * or as an error text. The good tree, kDemo, uses loops, a $let, an include with an override and a
 * resources folder, so one round trip follows the path from source text to instantiated objects.
 * Other tests reuse it for repeatable bytes, skipped rebuilds and the isolation of a broken pack.
 * A table of small faulty trees pins down the error messages.
 */
#include "tools/packer/packer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/instantiate.h"
#include "engine/content/pack.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/ui/font.h"

namespace packer {
namespace {
namespace fs = std::filesystem;

// The worked example of content/README.md, in small.
const std::vector<std::pair<std::string, std::string>> kDemo = {
    {"packs/demo/assets.json", R"({
      "sprites": {
        "wheel": {"size": [40, 40], "shape": "ellipse", "color": "#303030"},
        "$cells": {"$for": "i", "in": 4, "do": {"cell_${i}": {"size": [20, 20]}}}
      },
      "clips": {"honk": {"seconds": 0.75}, "narr_1": {"seconds": 2, "sound": "noise"}},
      "skeletons": {"car": {"rig": {"animations": {"1": 1.0, "2": 0.6}}}}
    })"},
    {"packs/demo/templates.json", R"({
      // Sources may hold comments.
      "templates": {
        "Board": {
          "$let": {"n": 4},
          "components": [{"AudioSource": {"clip": "honk"}}],
          "children": [
            {"$for": "i", "in": "${n}", "do": {
              "name": "${i}", "position": ["${i % 2 * 50}", "${i // 2 * 50}"],
              "components": [{"SpriteRenderer": {"sprite": "cell_${i}", "sortingOrder": "${i}"}}]}},
            {"$include": "shared/car.json", "with": {"carName": "Car"}, "scale": 100}
          ]
        }
      }
    })"},
    {"shared/car.json", R"({"name": "${carName}",
      "components": [{"SkeletonAnimation": {"skeletonData": "car", "initialAnimation": "1"}}]})"},
    {"resources/default.json", R"({
      "sprites": {"default/blind": {"size": [16, 16], "color": "#000000", "label": false}},
      "clips": {"Sound/btn_1": {"seconds": 0.1}},
      "templates": {"default/blind": {"scale": 200,
          "components": [{"SpriteRenderer": {"sprite": "default/blind"}}]}},
      "scenes": {"Demo": {"children": [{"name": "Blind",
          "components": [{"SpriteRenderer": {"sprite": "default/blind"}}]}]}},
      "settings": {"firstScene": "Demo"}
    })"},
};

// Gives each test an empty scratch folder and the art generator that a Packer borrows by
// reference.
class PackerTest : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folders.
  // Removing the folder first clears what a crashed run with the same id may have left, which
  // could pass for output of this run.
  void SetUp() override {
    base = fs::temp_directory_path() / ("rumo_packer_test_" + std::to_string(::getpid()));
    fs::remove_all(base);
  }
  void TearDown() override { fs::remove_all(base); }

  // Writes the files below base/name and returns that folder as a content root. A second call with
  // the same name adds to the tree already there, so a test that needs a fresh tree passes a new
  // name.
  fs::path content(const std::vector<std::pair<std::string, std::string>>& files,
                   const std::string& name = "content") {
    fs::path root = base / name;
    for (const auto& [path, text] : files) {
      fs::create_directories((root / path).parent_path());
      std::ofstream(root / path, std::ios::binary) << text;
    }
    // A tree with only resources still gets a packs folder, so a missing folder cannot play a part
    // in its result.
    fs::create_directories(root / "packs");
    return root;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Declared before art, which keeps a reference to this world's Fonts service. Members are
  // destroyed in reverse order, so the fonts outlive their user.
  engine::World world;
  PlaceholderArt art{world.service<engine::ui::Fonts>()};
  fs::path base;
};

// Follows kDemo from text to live objects: loop variables, integer division in formulas, names
// generated by a loop, asset references and generated clip lengths must all survive packing and
// loading.
TEST_F(PackerTest, RoundTripFromSourceToInstanceAsAuthored) {
  fs::path root = content(kDemo);
  Packer packer(root.string(), art);
  std::string error;
  ASSERT_TRUE(packer.packAll((base / "out").string(), error)) << error;
  auto loaded = engine::Pack::fromArchive(read(base / "out/packs/aos/demo"), "demo");
  ASSERT_TRUE(loaded) << loaded.error;
  engine::Pack& pack = *loaded.pack;

  auto board = pack.findTemplate("Board");
  ASSERT_TRUE(board);
  engine::SceneObject* o = engine::instantiate(*board, nullptr);
  ASSERT_EQ(o->childCount(), 5u) << "four generated cells and the included car";
  for (int i = 0; i < 4; ++i) {
    engine::SceneObject* cell = o->find(std::to_string(i));
    ASSERT_TRUE(cell) << i;
    // Mirrors the formulas in the source, where // is whole-number division: cell 3 lies at (3 % 2
    // * 50, 3 / 2 * 50) = (50, 50). The division has to happen before the factor turns the value
    // into a float.
    EXPECT_EQ(cell->localPosition(), (engine::Vec3{i % 2 * 50.f, i / 2 * 50.f, 0}));
    auto* sprite = cell->getComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(sprite && sprite->sprite);
    EXPECT_EQ(sprite->sprite->name(), "cell_" + std::to_string(i));
    EXPECT_EQ(sprite->sprite->rect().size(), (engine::Vec2{20, 20}));
    EXPECT_EQ(sprite->sortingOrder, i);
  }
  engine::SceneObject* car = o->find("Car");
  ASSERT_TRUE(car);
  EXPECT_EQ(car->localScale(), (engine::Vec3{100, 100, 100})) << "a key beside $include overrides";
  auto* skeleton = car->getComponent<engine::SkeletonAnimation>();
  ASSERT_TRUE(skeleton && skeleton->skeletonData);
  ASSERT_TRUE(skeleton->skeletonData->animation("2"));
  EXPECT_FLOAT_EQ(skeleton->skeletonData->animation("2")->duration, 0.6f);
  // A clip holds whole samples, so its length is only close to the one asked for: 0.75 s at 22050
  // Hz is 16537.5 samples, rounded to 16538, or about 0.75002 s.
  EXPECT_NEAR(o->getComponent<engine::AudioSource>()->clip()->length(), 0.75f, 1e-3);
  EXPECT_NEAR(pack.clip("narr_1")->length(), 2.f, 1e-3);
  EXPECT_EQ(pack.sprite("wheel")->rect().size(), (engine::Vec2{40, 40}));

  auto resources = engine::Pack::fromFolder((base / "out/resources").string(), "resources");
  ASSERT_TRUE(resources);
  EXPECT_EQ(resources.pack->loadAll(), "");
  EXPECT_TRUE(resources.pack->sprite("default/blind"));
  EXPECT_TRUE(resources.pack->findScene("Demo"));
  EXPECT_EQ(resources.pack->settings()["firstScene"], "Demo");
}

// Packs the same tree into two separate folders, so neither run can reuse the other's output, and
// compares the files byte by byte.
TEST_F(PackerTest, TheSameSourcesGiveByteIdenticalOutput) {
  fs::path root = content(kDemo);
  Packer packer(root.string(), art);
  std::string error;
  ASSERT_TRUE(packer.packAll((base / "a").string(), error)) << error;
  ASSERT_TRUE(packer.packAll((base / "b").string(), error)) << error;
  size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(base / "a")) {
    if (!entry.is_regular_file()) continue;
    fs::path other = base / "b" / fs::relative(entry.path(), base / "a");
    EXPECT_EQ(read(entry.path()), read(other)) << entry.path();
    ++compared;
  }
  // The count keeps the loop above from passing on an empty output folder.
  EXPECT_EQ(compared, 4u) << "the pack, and the resources' manifest, sprite and clip";
}

// Passes a stamp on each run, since without one packAll always builds. The archive's write time
// shows whether it was touched, and its bytes show whether a changed source reached it.
TEST_F(PackerTest, APackIsBuiltAgainOnlyWhenAFileItCameFromChanged) {
  fs::path root = content(kDemo);
  Packer packer(root.string(), art);
  std::string error;
  fs::path out = base / "out", archive = out / "packs/aos/demo";
  ASSERT_TRUE(packer.packAll(out.string(), error, "build-1")) << error;
  auto written = fs::last_write_time(archive);
  std::string before = read(archive);

  ASSERT_TRUE(packer.packAll(out.string(), error, "build-1")) << error;
  EXPECT_EQ(fs::last_write_time(archive), written) << "nothing changed: not built again";

  // The car comes from an include outside the pack's folder.
  std::ofstream(root / "shared/car.json") << R"({"name": "${carName}", "layer": 5})";
  ASSERT_TRUE(packer.packAll(out.string(), error, "build-1")) << error;
  std::string after = read(archive);
  EXPECT_NE(after, before);
  auto loaded = engine::Pack::fromArchive(after, "demo");
  ASSERT_TRUE(loaded) << loaded.error;
  // The car is the last child of Board, so its node is looked for at the end of the list. Layer 5
  // can only have come from the rewritten include, as no other source sets a layer.
  EXPECT_EQ(loaded.pack->findTemplate("Board")->nodes().back().layer, 5);
}

// A fault in one pack makes packAll return false, yet demo must still be written and the broken
// pack must leave no archive behind.
TEST_F(PackerTest, OneBrokenPackNamesItselfAndTheOthersAreStillBuilt) {
  auto files = kDemo;
  // The JSON itself is well formed; the fault is the component type Nope, which comes to light
  // when the packed result is loaded back.
  files.push_back(
      {"packs/broken/a.json", R"({"templates": {"T": {"components": [{"Nope": {}}]}}})"});
  fs::path root = content(files);
  Packer packer(root.string(), art);
  std::string error;
  EXPECT_FALSE(packer.packAll((base / "out").string(), error));
  EXPECT_NE(error.find("content/packs/broken: pack broken: template T"), std::string::npos)
      << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line for the one broken pack";
  EXPECT_TRUE(fs::exists(base / "out/packs/aos/demo"));
  EXPECT_FALSE(fs::exists(base / "out/packs/aos/broken"));
}

// Each row is a tree with one fault and a part of the message it must give. Some faults are caught
// while sources are expanded, others while assets are generated or when the loader reads the
// result.
TEST_F(PackerTest, BrokenSourcesFailTheBuildWithAClearMessage) {
  // Wraps component JSON in a template T beside a valid sprite s, so that the component is the
  // only thing at fault in rows that use it.
  auto templ = [](const std::string& components) {
    return R"({"sprites": {"s": {}}, "templates": {"T": {"components": [)" + components + "]}}}";
  };
  // The message is matched as a substring, which leaves a row free to pin only the part that
  // matters to it.
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* message;
  };
  const Row rows[] = {
      {"an unknown field",
       {{"packs/bad/a.json", templ(R"({"SpriteRenderer": {"sprit": "s"}})")}},
       "content/packs/bad: pack bad: template T: object T: SpriteRenderer.sprit: unknown field"},
      {"a missing sprite",
       {{"packs/bad/a.json", templ(R"({"SpriteRenderer": {"sprite": "lost"}})")}},
       "SpriteRenderer.sprite: no sprite named lost"},
      {"an unknown component",
       {{"packs/bad/a.json", templ(R"({"Sprite": {}})")}},
       "unknown component type Sprite"},
      {"a wrong value",
       {{"packs/bad/a.json", templ(R"({"SpriteRenderer": {"sortingOrder": "top"}})")}},
       "SpriteRenderer.sortingOrder: must be a whole number"},
      {"a broken resource",
       {{"resources/a.json", templ(R"({"AudioSource": {"clip": "none"}})")}},
       "content/resources: "},
      {"an unknown name in a formula",
       {{"packs/bad/a.json", R"({"sprites": {"${nope}": {}}})"}},
       "packs/bad/a.json: in ${nope}: unknown name nope"},
      {"an include of itself",
       {{"packs/bad/a.json", R"({"$x": {"$include": "shared/loop.json"}})"},
        {"shared/loop.json", R"({"$y": {"$include": "shared/loop.json"}})"}},
       "shared/loop.json: \"shared/loop.json\" includes itself"},
      {"an unknown section",
       {{"packs/bad/a.json", R"({"sprite": {}})"}},
       "unknown section \"sprite\""},
      {"a bad placeholder",
       {{"packs/bad/a.json", R"({"sprites": {"s": {"size": [0, 4]}}})"}},
       "sprites s: \"size\" must be [width, height]"},
      {"a bad rig",
       {{"packs/bad/a.json", R"({"skeletons": {"k": {"rig": {"animations": 3}}}})"}},
       "skeletons k: rig: "},
      {"a name given twice",
       {{"packs/bad/a.json", R"({"clips": {"c": {}}})"},
        {"packs/bad/b.json", R"({"clips": {"c": {}}})"}},
       "packs/bad/b.json: clips c is given twice"},
      {"not JSON", {{"packs/bad/a.json", "{"}}, "packs/bad/a.json: not valid JSON"},
      {"a pack name the server cannot serve",
       {{"packs/Bad/a.json", "{}"}},
       "a pack's name is lower-case letters"},
  };
  int n = 0;
  for (const auto& row : rows) {
    // A root of its own for each row (c0, c1 and so on) keeps files of earlier rows out of the
    // tree. The expected texts still begin with content/, so that prefix does not come from the
    // folder's real name.
    fs::path root = content(row.files, "c" + std::to_string(n++));
    Packer packer(root.string(), art);
    std::string error;
    EXPECT_FALSE(packer.packAll((base / "out").string(), error)) << row.what;
    EXPECT_NE(error.find(row.message), std::string::npos) << row.what << "\n  gave: " << error;
  }
}

}  // namespace
}  // namespace packer
