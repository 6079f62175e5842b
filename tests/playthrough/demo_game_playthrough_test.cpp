// The demo game from its opening to home: the start, four steps with the blind between them,
// a card for each in slots 0 to 3, the ending, a replay, and home from the pause panel.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/load_bundles.h"
#include "core/util.h"
#include "engine/files/data_folder.h"
#include "engine/testing/harness.h"
#include "engine/testing/script.h"
#include "engine/testing/script_player.h"

namespace {

// Design positions: the opening and ending buttons cover the screen, the demo's steps take a
// tap anywhere, the pause button sits in the top-right corner and the pause panel's home
// button left of its centre.
constexpr const char* kScript = R"(
+0   await scene name=GameScene timeout 5
+2.6 tap 512 307
+2.1 tap 300 300
+0   await card slot=0 index=0
+2.1 tap 300 300
+0   await card slot=1 index=1
+2.1 tap 300 300
+0   await card slot=2 index=2
+2.1 tap 300 300
+0   await card slot=3 index=3
+0   await ending game=TestDemo timeout 5
+4.1 tap 512 400
+3.6 tap 512 307
+2.1 tap 984 574
+0.2 tap 362 307
+0   await scene name=MainScene timeout 3
)";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DemoGamePlaythrough, OpeningFourCardsEndingReplayAndHome) {
  engine::testing::Harness h;
  engine::World& world = h.world();
  world.registerScene("MainScene", [](engine::World& w) { w.createObject("Menu"); });
  std::string pack = readFile(std::string(RUMO_PACKS_DIR) + "/testdemo");
  ASSERT_FALSE(pack.empty()) << "the content build makes the demo pack";
  ASSERT_TRUE(world.service<engine::DataFolder>().writeAll("testdemo", pack));

  // The launch as the menu makes it: the key, its packs, then the game scene.
  Util& util = Util::getInstance();
  util.gameSubject = 1;
  util.gameName = "TestDemo";
  engine::SceneObject* load = world.createObject("Load");
  auto* loader = load->addComponent<LoadBundles>();
  loader->loadBundlesEvent.add([&world](bool ok) {
    if (ok) world.loadScene("GameScene");
  });
  loader->loadBundles(util.gameName);

  auto [script, error] = engine::testing::parseScript(kScript);
  ASSERT_TRUE(script) << error.message;
  engine::testing::ScriptPlayer player(world, std::move(*script));
  for (int frame = 0; frame < 60 * 120; ++frame) {
    if (player.beforeFrame() != engine::testing::ScriptPlayer::State::Running) break;
    h.frame();
  }
  ASSERT_EQ(player.state(), engine::testing::ScriptPlayer::State::Done) << player.error();

  const auto& trace = h.trace();
  auto cards = trace.find("card");
  ASSERT_EQ(cards.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cards[i]["index"], i);
    EXPECT_EQ(cards[i]["slot"], i);
    // Each step change is the blind: 1 s in, 1 s out, before the next step takes a tap.
    if (i > 0) {
      EXPECT_GE(cards[i]["t"].get<double>() - cards[i - 1]["t"].get<double>(), 2.0);
    }
  }
  EXPECT_EQ(trace.count("ending", {{"game", "TestDemo"}}), 1u);
  EXPECT_EQ(trace.count("sound", {{"clip", "host_op_narr"}}), 2u)
      << "the opening, then the replay's";
  EXPECT_EQ(trace.count("sound", {{"clip", "host_ed_narr"}}), 1u);
  EXPECT_EQ(trace.count("scene", {{"name", "GameScene"}}), 1u) << "a replay keeps the scene";
  EXPECT_EQ(world.sceneName(), "MainScene");
  EXPECT_FALSE(util.isPause) << "home clears the pause";
}

}  // namespace
