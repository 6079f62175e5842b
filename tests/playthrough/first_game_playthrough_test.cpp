// From a fresh data folder to a played game and back: the splash, the consent, the title, the
// Job category, the download of a game off Wi-Fi (the advice, then the transfer), the tap that
// opens it, the game to its ending, home from the pause panel, and the category screen again.
// Until the real games exist, the content server serves a pack built for the real key
// "JobPolice" that carries the demo game.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/app_settings.h"
#include "core/util.h"
#include "engine/content/content.h"
#include "engine/files/data_folder.h"
#include "engine/host/fake_host.h"
#include "engine/net/fake_http_transport.h"
#include "engine/net/http.h"
#include "engine/testing/harness.h"
#include "engine/testing/script.h"
#include "engine/testing/script_player.h"
#include "engine/ui/font.h"
#include "tools/packer/packer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kServer = "http://service.test:2021";
constexpr const char* kContent = "http://content.test/";

// Game 0 of a category sits at (122, 228); the alert's one button under its message; the demo
// game's steps take a tap anywhere; the pause button is top right, home left of the panel's
// centre.
constexpr const char* kScript = R"(
+0   await scene name=Splash timeout 2
+0   await scene name=Privacy timeout 4
+0.5 tap @Canvas/Panel/PrivacyPolicyPopup/bg/serviceForm/toggle
+0.3 tap @Canvas/Panel/PrivacyPolicyPopup/bg/privacyForm/toggle
+0.3 tap @Canvas/Panel/PrivacyPolicyPopup/bg/ok
+0   await scene name=MainScene timeout 3
+0   await http_done url=http://service.test:2021/rpc/mobile/other/main/init/v2/ timeout 10
+1   tap @CanvasMain/Panel/Category/Job
+2.5 tap 122 228
+0   await alert timeout 2
+0.5 tap @CanvasTop/Panel/Alert(Clone)/Bg/left_btn
+0   await http_done url=http://content.test/aos/jobpolice timeout 10
+1   tap 122 228
+0   await scene name=GameScene timeout 10
+2.6 tap 512 307
+2.1 tap 300 300
+0   await card slot=0 index=0
+2.1 tap 300 300
+0   await card slot=1 index=1
+2.1 tap 300 300
+0   await card slot=2 index=2
+2.1 tap 300 300
+0   await card slot=3 index=3
+0   await ending game=JobPolice timeout 5
+4.1 tap 512 400
+3.6 tap 512 307
+2.1 tap 984 574
+0.2 tap 362 307
+0   await scene name=MainScene timeout 3
+3   dump
)";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string jobPolicePack(const engine::ui::Fonts& fonts) {
  fs::path root = fs::temp_directory_path() / "rumo_first_game_fixture";
  fs::remove_all(root);
  fs::create_directories(root / "packs" / "jobpolice");
  fs::create_directory_symlink(fs::path(RUMO_CONTENT_DIR) / "shared", root / "shared");
  std::ofstream(root / "packs" / "jobpolice" / "game.json")
      << R"({"$include": "shared/demo_game.json", "with": {"key": "JobPolice"}})";
  std::ofstream(root / "packs" / "jobpolice" / "host.json")
      << R"({"$include": "shared/game_scene.json", "with": {"key": "JobPolice"}})";
  packer::PlaceholderArt art(fonts);
  packer::Packer packer(root.string(), art);
  std::string error;
  packer.packAll((root / "out").string(), error);
  EXPECT_EQ(error, "");
  return readFile(root / "out" / "packs" / "aos" / "jobpolice");
}

TEST(FirstGamePlaythrough, FreshInstallToAPlayedGameAndBackToTheCategory) {
  engine::testing::Harness h;
  engine::World& world = h.world();
  auto owned = std::make_unique<engine::FakeHost>();
  owned->answer("getVersion", {5});
  owned->answer("isWifiConnected", {false});
  world.service<engine::Host>().setBackend(std::move(owned));
  world.service<engine::ui::Fonts>().setFixedMetrics(true);
  world.service<engine::Content>();
  world.service<AppSettings>().serviceServer = kServer;
  auto* http = world.service<engine::Http>().fake();
  engine::FakeHttpAnswer status;
  status.body = R"({"time": 1700000000000,
                    "status_info": {"language": "korean", "version_code": 5, "active": 1},
                    "youtube_info": {"link": "", "img": ""}, "more_info": {"package": "", "icon": ""},
                    "event_info": [], "popup_period": 24, "popup_list": []})";
  http->answer(std::string(kServer) + "/rpc/mobile/other/main/init/v2/", status);
  engine::FakeHttpAnswer pack;
  pack.body = jobPolicePack(world.service<engine::ui::Fonts>());
  http->answer(std::string(kContent) + "aos/jobpolice", pack);
  Util::getInstance().downUrl = kContent;

  world.loadScene("Splash");
  auto [script, error] = engine::testing::parseScript(kScript);
  ASSERT_TRUE(script) << error.message;
  engine::testing::ScriptPlayer player(world, std::move(*script));
  for (int frame = 0; frame < 60 * 180; ++frame) {
    if (player.beforeFrame() != engine::testing::ScriptPlayer::State::Running) break;
    h.frame();
  }
  ASSERT_EQ(player.state(), engine::testing::ScriptPlayer::State::Done) << player.error();

  const auto& trace = h.trace();
  EXPECT_EQ(trace.count("alert", {{"text", "컨텐츠를 다운로드합니다.\n(WiFi 연결을 권장합니다.)"}}),
            1u);
  EXPECT_TRUE(world.service<engine::DataFolder>().exists("jobpolice"));
  EXPECT_EQ(trace.count("card"), 4u);
  EXPECT_EQ(trace.count("ending", {{"game", "JobPolice"}}), 1u);
  EXPECT_EQ(world.sceneName(), "MainScene");
  engine::SceneObject* category = h.find("CanvasCategory");
  ASSERT_TRUE(category);
  EXPECT_TRUE(category->activeInHierarchy()) << "the later visit opens on the category screen";
  EXPECT_TRUE(h.find("CanvasCategory/Panel/Ui/Menu Bg/Game 0"));
}

}  // namespace
