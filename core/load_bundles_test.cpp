/*
 * Runs whole loads in a test world, with packs built as archives in memory and written to its data
 * folder. The fixture supplies an overlay template and a caller's "Load" object whose answers
 * collect in `results`. The tests step frames until an answer arrives, and several keep stepping
 * to show that no second one follows. They then compare what a load changes: the pack files,
 * Util's dictionary and the holder of the built objects.
 */
#include "core/load_bundles.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/my_button.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/pack_writer.h"
#include "engine/files/data_folder.h"
#include "engine/testing/harness.h"

namespace {

using nlohmann::json;

// Notes every creation call, so a test sees that nothing of a built object ran.
class BuildProbe : public engine::Component {
 public:
  // The static list outlives a single test, so the fixture clears it in SetUp.
  static std::vector<std::string>& created() {
    static std::vector<std::string> list;
    return list;
  }
  void onCreate() override { created().push_back(object().name()); }
};

}  // namespace

RUMO_COMPONENT(BuildProbe) {}

namespace {

std::string archiveOf(const json& manifest) {
  engine::PackWriter writer;
  writer.add("pack.json", manifest.dump());
  return writer.finish();
}

json probeNode(const std::string& name) {
  return {{"name", name},
          {"components", json::array({{{"BuildProbe", json::object()}}})},
          {"children", json::array({{{"name", "Canvas"}, {"children", {{{"name", "Panel"}}}}}})}};
}

// A game pack with the host and game templates; `withGame` false leaves the game out.
std::string gamePack(const std::string& key, bool withGame = true) {
  json templates = {{"GameScene", probeNode("GameScene")}};
  if (withGame) templates["Game" + key] = probeNode("Game" + key);
  return archiveOf({{"format", 1}, {"templates", templates}});
}

// The load checks no template of a shared pack, so one plain node is enough.
std::string sharedPack() {
  return archiveOf({{"format", 1}, {"templates", {{"Step", {{"name", "Step"}}}}}});
}

class LoadBundlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildProbe::created().clear();
    // Subject 1, Job, has no shared pack, so tests that keep it load the game pack alone.
    util.gameSubject = 1;
    // The overlay: a plain template with the button that swallows touches.
    json loading = {{"name", "Loading"},
                    {"components", json::array({{{"MyButton", json::object()}}})}};
    auto pack = engine::Pack::fromArchive(
        archiveOf({{"format", 1}, {"templates", {{"Loading", loading}}}}), "test_overlay");
    ASSERT_TRUE(pack) << pack.error;
    util.loadingPrefab = pack.pack->findTemplate("Loading");
  }

  void write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(folder().writeAll(name, bytes));
  }
  engine::DataFolder& folder() { return h.world().service<engine::DataFolder>(); }

  // A caller's load, as the menu makes it: "Load" under its panel.
  LoadBundles* startLoad(const std::string& key) {
    util.gameName = key;
    engine::SceneObject* load = h.world().createObject("Load", panel);
    auto* loader = load->addComponent<LoadBundles>();
    // Added before loadBundles starts the work, so no answer can be missed. The vector keeps every
    // answer, which also exposes a second one.
    loader->loadBundlesEvent.add([this](bool ok) { results.push_back(ok); });
    loader->loadBundles(key);
    return loader;
  }
  // The overlay is the only child the loader gives "Load", so a child count above 0 stands for it.
  // After a success "Load" itself is gone, which reads as not shown.
  bool overlayShown() const {
    engine::SceneObject* load = panel->findChild("Load");
    return load && load->childCount() > 0;
  }

  engine::testing::Harness h;
  Util& util = Util::getInstance();
  engine::SceneObject* panel = h.world().createObject("Panel");
  std::vector<bool> results;
};

TEST_F(LoadBundlesTest, BuildsBothObjectsInactiveUnderTheHolderAndLaterLoadsReadNoFile) {
  write("jobbus", gamePack("JobBus"));
  startLoad("JobBus");
  EXPECT_TRUE(overlayShown()) << "the pack had to be read";
  ASSERT_TRUE(h.runUntil([&] { return !results.empty(); }, 120));
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(panel->findChild("Load"), nullptr) << "the load removes its object with the overlay";

  engine::SceneObject* temp = util.getTempParentObj();
  ASSERT_EQ(temp->childCount(), 2u);
  EXPECT_EQ(temp->child(0)->name(), "GameScene") << "the host is built first";
  EXPECT_EQ(temp->child(1)->name(), "GameJobBus");
  EXPECT_EQ(util.gameSceneObj.get(), temp->child(0));
  EXPECT_EQ(util.inGameObj.get(), temp->child(1));
  EXPECT_FALSE(temp->child(0)->activeSelf());
  EXPECT_FALSE(temp->child(1)->activeSelf());
  EXPECT_TRUE(BuildProbe::created().empty()) << "nothing of them ran";
  ASSERT_TRUE(util.bundleDict.count("jobbus"));

  // The time-out was cancelled: nothing more comes, the file stays.
  h.seconds(32);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_TRUE(folder().exists("jobbus"));

  // Loaded already: no overlay, no file read (a new file would not be seen), a new pair.
  write("jobbus", "not a pack any more");
  engine::SceneObject* firstHost = temp->child(0);
  startLoad("JobBus");
  h.frame();
  EXPECT_FALSE(overlayShown());
  ASSERT_TRUE(h.runUntil([&] { return results.size() == 2; }, 120));
  EXPECT_TRUE(results[1]);
  EXPECT_NE(util.gameSceneObj.get(), firstHost) << "a later construction builds a new pair";
}

TEST_F(LoadBundlesTest, ADamagedOrIncompletePackFailsAtOnceAndKeepsTheSharedPack) {
  // Subject 2, Repair, needs "repair_common". This first load succeeds and leaves it in the
  // dictionary, so in the cases below it was held before the load began and a failure must not
  // take it away.
  util.gameSubject = 2;
  write("repair_common", sharedPack());
  write("repairrumo", gamePack("RepairRumo"));
  startLoad("RepairRumo");
  ASSERT_TRUE(h.runUntil([&] { return !results.empty(); }, 120));
  ASSERT_TRUE(results[0]);
  auto shared = util.bundleDict.at("repair_common");

  struct Case {
    const char* key;
    std::string bytes;
  };
  // The first case fails in takePack, since the text is no archive. The second reads well and
  // reaches the template check, where "GameRepairBrix" is missing.
  const Case cases[] = {
      {"RepairVelta", "<html>502 Bad Gateway</html>"},
      {"RepairBrix", gamePack("RepairBrix", false)},
  };
  for (const auto& c : cases) {
    std::string file = LoadBundles::packNameOf(c.key);
    write(file, c.bytes);
    results.clear();
    startLoad(c.key);
    ASSERT_TRUE(h.runUntil([&] { return !results.empty(); }, 60))
        << c.key << ": no wait for the time-out";
    EXPECT_EQ(results, std::vector<bool>{false}) << c.key;
    EXPECT_FALSE(overlayShown()) << c.key;
    EXPECT_FALSE(folder().exists(file)) << c.key << ": downloaded again next time";
    EXPECT_FALSE(util.bundleDict.count(file)) << c.key;
    EXPECT_EQ(util.bundleDict.at("repair_common"), shared) << c.key << ": the shared pack stays";
    EXPECT_TRUE(folder().exists("repair_common")) << c.key;
    EXPECT_TRUE(folder().exists("repairrumo")) << c.key << ": loaded before, never touched";
    EXPECT_EQ(util.getTempParentObj()->childCount(), 0u) << c.key;
    h.seconds(32);
    EXPECT_EQ(results.size(), 1u) << c.key << ": one answer only";
  }
}

TEST_F(LoadBundlesTest, AMissingSharedPackFailsTheLoadButKeepsTheGoodGamePack) {
  // Subject 5, Color, needs "color_common", which is not written yet. The game pack is read first
  // and reaches Loaded, so dropFailedPacks leaves it alone.
  util.gameSubject = 5;
  write("colorred", gamePack("ColorRed"));
  startLoad("ColorRed");
  ASSERT_TRUE(h.runUntil([&] { return !results.empty(); }, 60));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_TRUE(folder().exists("colorred"));
  EXPECT_TRUE(util.bundleDict.count("colorred"));
  EXPECT_TRUE(BuildProbe::created().empty());

  // Damaged rather than missing: the same.
  write("color_common", "garbage");
  results.clear();
  startLoad("ColorRed");
  ASSERT_TRUE(h.runUntil([&] { return !results.empty(); }, 60));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(folder().exists("color_common"));
  EXPECT_TRUE(folder().exists("colorred"));
}

TEST_F(LoadBundlesTest, ALoadThatNeverCompletesTimesOutOnceAt31AndAHalfSeconds) {
  write("jobbus", gamePack("JobBus"));
  LoadBundles* loader = startLoad("JobBus");
  // The halt has to come once the host is built and before the construction finishes, so that the
  // time-out finds something to clear from the holder.
  ASSERT_TRUE(h.runUntil([&] { return util.gameSceneObj.alive(); }, 60));
  ASSERT_TRUE(loader->_isStartMake);
  util.stopMakeGameObj();  // the construction never finishes
  // 31.5 s at 60 frames a second is 1890 frames. Taking off the frames already run and one more
  // stops just short of the time-out: after 10 frames, 1890 - 10 - 1 = 1879 remain. The two frames
  // stepped later carry the clock over the limit.
  int framesToGo =
      static_cast<int>(31.5 * 60) - static_cast<int>(h.world().time().frameCount()) - 1;
  h.frames(framesToGo);
  EXPECT_TRUE(results.empty()) << "not before 31.5 s";
  EXPECT_TRUE(overlayShown());
  h.frames(2);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(util.getTempParentObj()->childCount(), 0u) << "the holder is emptied";
  EXPECT_FALSE(util.gameSceneObj);
  EXPECT_TRUE(folder().exists("jobbus")) << "a pack that loaded fine stays";
  ASSERT_NE(panel->findChild("Load"), nullptr) << "the failed load's object stays";
  // Longer than a whole time-out, so one that was still running or had started again would add a
  // second answer here.
  h.seconds(40);
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(LoadBundlesTest, DirectPlayAnswersOneFrameLaterWithoutReadingAPack) {
  util.isDirectPlay = true;
  startLoad("JobBus");
  // No answer may come from within loadBundles itself: the direct-play branch waits a frame first,
  // so a caller that adds its listener just after the call still hears it.
  EXPECT_TRUE(results.empty());
  h.frame();
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_TRUE(util.bundleDict.empty());
  EXPECT_EQ(util.getTempParentObj()->childCount(), 0u) << "the menu builds the objects itself";
}

}  // namespace
