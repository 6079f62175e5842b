/*
 * Drives the content service from files on disk to live objects: packs and a resources folder are
 * written to a temporary directory, loaded through Content and copied into a World by
 * instantiate(). World::frame() is the clock here, so each request is checked once before a frame
 * and once after it. The resources folder is a setting of the whole process, which is why the test
 * that changes it puts the old one back. The last test goes round the service and parses its
 * template straight from JSON, to check the engine's own component registrations.
 */
#include "engine/content/content.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio_clip.h"
#include "engine/content/test_components.h"
#include "engine/physics/physics_world.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

using testing_content::archiveOf;
using testing_content::examplePackFiles;
using testing_content::Holder;
namespace fs = std::filesystem;

// TearDown runs before the fixture's members are destroyed, so the files are already gone while
// world is still alive.
class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Tests within one process get
    // the same path one after another, each starting from an empty folder because TearDown removed
    // it.
    dir = fs::temp_directory_path() / ("rumo_content_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Takes a name that may contain folders, such as "res/clips/a.wav", and returns the full path.
  std::string write(const std::string& name, const std::string& bytes) {
    fs::path path = dir / name;
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the path is handed out. Binary mode keeps newline bytes in archives and images
    // unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  fs::path dir;
  World world;
};

TEST_F(ContentTest, RequestsCompleteInALaterFrameNeverInsideTheCall) {
  auto& content = world.service<Content>();
  std::string file = write("repairdemo", archiveOf(examplePackFiles()));
  // No name is passed, so the pack takes the file's.
  auto request = content.loadPack(file);
  EXPECT_FALSE(request->done);
  world.frame();
  ASSERT_TRUE(request->done);
  ASSERT_TRUE(request->pack) << request->error;
  EXPECT_EQ(request->pack->name(), "repairdemo") << "named after its file";
  EXPECT_EQ(content.findPack("repairdemo"), request->pack);

  // Both requests wait for the same frame. The one for an absent template must still reach done,
  // with an error and no result, or a task waiting on it would hang.
  auto templ = content.requestTemplate(request->pack, "Cart");
  auto missing = content.requestTemplate(request->pack, "GameRepairDemo");
  EXPECT_FALSE(templ->done);
  world.frame();
  ASSERT_TRUE(templ->done && missing->done);
  EXPECT_TRUE(templ->result);
  EXPECT_FALSE(missing->result);
  EXPECT_NE(missing->error.find("has no template GameRepairDemo"), std::string::npos);

  // A request started in a frame's first phase, before the content's own turn in it, still
  // waits for the next frame.
  World other;
  std::shared_ptr<PackRequest> early;
  // The hook runs every frame; the test on early makes only the first run start a load.
  other.addPhaseHook(Phase::Begin, [&] {
    if (!early)
      early = other.service<Content>().loadPackFromBytes(archiveOf(examplePackFiles()), "x");
  });
  // The service is created after the hook is added, which gives the hook the earlier turn in the
  // Begin phase.
  other.service<Content>();
  other.frame();
  ASSERT_TRUE(early);
  EXPECT_FALSE(early->done);
  other.frame();
  EXPECT_TRUE(early->done);
}

TEST_F(ContentTest, AFailedLoadReportsWhyAndUnloadingForgetsThePack) {
  auto& content = world.service<Content>();
  // Three loads that end differently: no such file, a file that is not a pack, and bytes in
  // memory. One frame settles them all, and failures arrive in the request's error.
  auto absent = content.loadPack((dir / "nothing").string());
  auto broken = content.loadPack(write("broken", "<html>502 Bad Gateway</html>"));
  auto good = content.loadPackFromBytes(archiveOf(examplePackFiles()), "good");
  world.frame();
  ASSERT_TRUE(absent->done && broken->done && good->done);
  EXPECT_FALSE(absent->pack);
  EXPECT_NE(absent->error.find("no pack file"), std::string::npos) << absent->error;
  EXPECT_FALSE(broken->pack);
  EXPECT_NE(broken->error.find("not a pack"), std::string::npos) << broken->error;
  EXPECT_FALSE(content.findPack("broken"));
  ASSERT_TRUE(good->pack);

  // Instantiated before the unload, because the pack's templates go with it.
  SceneObject* live = instantiate(*good->pack->findTemplate("Cart"), nullptr);
  EXPECT_TRUE(content.unloadPack("good"));
  EXPECT_FALSE(content.unloadPack("good"));
  EXPECT_FALSE(content.findPack("good"));
  // The request still shares ownership, so the Pack object can be asked about its state after the
  // service has dropped it.
  EXPECT_TRUE(good->pack->unloaded());
  EXPECT_TRUE(live->getComponent<testing_content::AssetHolder>()->sprite)
      << "a live scene keeps its assets";
}

TEST_F(ContentTest, ResourcesAreFoundByCaseSensitivePathAndServeScenes) {
  // The two clip keys differ only in "bgm" against "Bgm" and point at files of different length,
  // so a lookup that mixed them up would show.
  std::string manifest = R"({"format": 1,
    "sprites": {"default/blind": {"file": "sprites/default/blind.png"}},
    "clips": {"Sound/bgm/bgm_main": {"file": "clips/a.wav"}, "Sound/Bgm/bgm_main": {"file": "clips/b.wav"}},
    "templates": {"default/Prefabs/Alert": {"components": [{"Holder": {"target": "Box"}}],
                                           "children": [{"name": "Box"}]}},
    "scenes": {"MainScene": {"children": [{"name": "Canvas", "children": [{"name": "Title"}]},
                                          {"name": "Main Camera"}]}},
    "settings": {"firstScene": "MainScene", "gravity": [0, -500],
                 "layerCollisions": [[3, 4, false]]}})";
  write("res/pack.json", manifest);
  write("res/sprites/default/blind.png", testing_content::pngBytes(4, 4));
  write("res/clips/a.wav", testing_content::wavBytes(0.25));
  write("res/clips/b.wav", testing_content::wavBytes(0.5));
  // Saved here and restored on the last line, since later tests in this process read the same
  // static setting.
  std::string before = Content::resourceFolder();
  Content::setResourceFolder((dir / "res").string());

  {
    World fresh;  // the project's settings apply as the content service starts
    fresh.service<Content>();
    EXPECT_EQ(fresh.service<PhysicsWorld>().gravity(), (Vec2{0, -500}));
    // The setting names the pair as 3, 4 and the query asks for 4, 3, so the order of layers must
    // not matter. Layer 3 against itself was not listed and still collides.
    EXPECT_FALSE(fresh.service<PhysicsWorld>().layersCollide(4, 3));
    EXPECT_TRUE(fresh.service<PhysicsWorld>().layersCollide(3, 3));
  }

  auto& content = world.service<Content>();
  EXPECT_EQ(content.resources().settings()["firstScene"], "MainScene");
  auto blind = content.load<Sprite>("default/blind");
  ASSERT_TRUE(blind);
  EXPECT_EQ(blind->name(), "blind") << "an asset is named after the last part of its path";
  auto lower = content.load<AudioClip>("Sound/bgm/bgm_main");
  auto upper = content.load<AudioClip>("Sound/Bgm/bgm_main");
  ASSERT_TRUE(lower && upper);
  EXPECT_NE(lower, upper);
  // Half a second is the length of b.wav, the file behind the "Bgm" key.
  EXPECT_NEAR(upper->length(), 0.5f, 1e-3);
  EXPECT_FALSE(content.load<AudioClip>("sound/bgm/bgm_main"));
  EXPECT_EQ(content.load<Sprite>("default/blind"), blind) << "loaded once, shared";

  TemplateRef alert = content.loadTemplate("default/Prefabs/Alert");
  ASSERT_TRUE(alert);
  SceneObject* a = instantiate(*alert, nullptr);
  EXPECT_EQ(a->name(), "Alert(Clone)");
  // The reference must point at the Box inside this copy.
  EXPECT_EQ(a->getComponent<Holder>()->target.get(), a->find("Box"));
  // Requested before the scene change, so the single frame below has to complete both.
  auto async = content.loadTemplateAsync("default/Prefabs/Alert");
  EXPECT_FALSE(async->done);

  world.loadScene("MainScene");
  world.frame();
  EXPECT_TRUE(async->done && async->result);
  EXPECT_EQ(world.sceneName(), "MainScene");
  EXPECT_TRUE(world.findPath("Canvas/Title"));
  EXPECT_TRUE(world.findPath("Main Camera"));
  EXPECT_FALSE(world.findPath("Alert(Clone)")) << "the old scene went";
  EXPECT_FALSE(world.hasScene("NoScene"));

  Content::setResourceFolder(before);
}

TEST_F(ContentTest, EngineTypesLoadFromContentAndButtonsCallTheirBindings) {
  testing_content::TestContext context;
  // The JSON gives anchoredPosition ahead of the anchors on purpose: the result must follow the
  // registered field order and not the order in the text.
  auto t = testing_content::parseOrFail("Panel", R"({"components": [
      {"RectTransform": {"anchoredPosition": [10, 20], "anchorMin": [0, 0], "anchorMax": [1, 1]}},
      {"SpriteRenderer": {"sortingOrder": 7, "color": [1, 1, 1, 0.5], "flipX": true}}],
    "children": [
      {"name": "Label", "components": [{"Text": {"text": "안녕", "fontSize": 30,
                                                "alignment": "MiddleCenter"}}]},
      {"name": "Ok", "components": [{"Probe": {"count": 1}},
          {"Button": {"interactable": false,
                      "onClick": [{"target": "Ok", "component": "Probe", "method": "hit", "arg": 2},
                                  {"target": "Ok", "method": "hit"}]}}]}]})",
                                        context);
  ASSERT_TRUE(t);
  SceneObject* panel = instantiate(*t, nullptr);
  auto* rect = panel->getComponent<ui::RectTransform>();
  EXPECT_EQ(rect->anchorMax(), (Vec2{1, 1}));
  EXPECT_EQ(rect->anchoredPosition(), (Vec2{10, 20})) << "written after the anchors";
  auto* sprite = panel->getComponent<SpriteRenderer>();
  EXPECT_EQ(sprite->sortingOrder, 7);
  EXPECT_TRUE(sprite->flipX);
  EXPECT_EQ(panel->find("Label")->getComponent<ui::Text>()->alignment,
            ui::TextAnchor::MiddleCenter);
  auto* button = panel->find("Ok")->getComponent<ui::Button>();
  EXPECT_FALSE(button->interactable());
  // The button is not interactable, yet a direct press() still runs its bindings.
  button->press();
  EXPECT_EQ(panel->find("Ok")->getComponent<testing_content::Probe>()->count, 3)
      << "both bindings ran, the second with no argument";
}

}  // namespace
}  // namespace engine
