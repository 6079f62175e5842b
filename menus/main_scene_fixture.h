#pragma once
// What the menu's tests share: a headless world with a recording host, the service server at a
// scripted address, the scene "MainScene" as the resources build it, and short ways to find,
// tap and read its parts.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/app_settings.h"
#include "core/util.h"
#include "engine/content/content.h"
#include "engine/host/fake_host.h"
#include "engine/host/host.h"
#include "engine/input/input.h"
#include "engine/net/fake_http_transport.h"
#include "engine/net/http.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"
#include "engine/ui/button.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "menus/main_scene.h"

class MainSceneFixture : public ::testing::Test {
 public:
  static constexpr const char* kServer = "http://service.test:2021";
  static constexpr const char* kStatusUrl =
      "http://service.test:2021/rpc/mobile/other/main/init/v2/";
  static constexpr const char* kShowUrl = "http://service.test:2021/rpc/mobile/advertise/show";
  static constexpr int64_t kServerTime = 1'700'000'000'000;  // ms

  MainSceneFixture() {
    auto owned = std::make_unique<engine::FakeHost>();
    host = owned.get();
    host->answer("getVersion", {5});
    world().service<engine::Host>().setBackend(std::move(owned));
    world().service<engine::ui::Fonts>().setFixedMetrics(true);
    world().service<engine::Content>();
    world().service<AppSettings>().serviceServer = kServer;
  }

  engine::World& world() { return h.world(); }
  engine::Prefs& prefs() { return world().service<engine::Prefs>(); }
  engine::FakeHttpTransport* http() { return world().service<engine::Http>().fake(); }

  // A status answer the server may give: go on, no notices (a copy to edit).
  static engine::Json answer() {
    return {{"time", kServerTime},
            {"status_info", {{"language", "korean"}, {"version_code", 5}, {"active", 1}}},
            {"youtube_info", {{"link", ""}, {"img", ""}}},
            {"more_info", {{"package", ""}, {"icon", ""}}},
            {"event_info", engine::Json::array()},
            {"popup_period", 24},
            {"popup_list", engine::Json::array()}};
  }

  // The menu's load; its first frame has run.
  void openMenu() {
    world().loadScene("MainScene");
    h.frame();
  }
  // A later visit: the process has shown the menu before.
  void openMenuLater() {
    MainScene::isStartApp = false;
    openMenu();
  }
  MainScene* menu() {
    engine::SceneObject* o = h.find("MainScene");
    return o ? o->getComponent<MainScene>() : nullptr;
  }
  engine::SceneObject* at(const std::string& path) { return h.find(path); }
  bool shown(const std::string& path) {
    engine::SceneObject* o = at(path);
    return o && o->activeInHierarchy();
  }
  // A tap at the centre of the object, wherever it is now.
  void tap(const std::string& path) {
    engine::SceneObject* o = at(path);
    ASSERT_TRUE(o) << path;
    h.tap(engine::Input::worldToDesign(o->position().xy()));
  }
  size_t listeners(const std::string& path) {
    engine::SceneObject* o = at(path);
    auto* button = o ? o->getComponent<engine::ui::Button>() : nullptr;
    return button ? button->onClick.listenerCount() : 0;
  }

  static constexpr const char* kBlind = "CanvasTop/Panel/Common/blind";
  bool blindShown() { return shown(kBlind); }
  float blindAlpha() {
    engine::SceneObject* o = at(kBlind);
    auto* g = o ? o->getComponent<engine::ui::Graphic>() : nullptr;
    return g ? g->color.a : -1.f;
  }
  static std::string title(const std::string& word) { return "CanvasMain/Panel/Category/" + word; }

  // When the first trace event of that name and those fields came (-1: none).
  double timeOf(const char* ev, const engine::Json& match = engine::Json::object()) {
    auto found = h.trace().find(ev, match);
    return found.empty() ? -1.0 : found.front()["t"].get<double>();
  }
  size_t count(const char* ev, const engine::Json& match = engine::Json::object()) {
    return h.trace().count(ev, match);
  }

  engine::testing::Harness h;
  engine::FakeHost* host = nullptr;
  Util& util = Util::getInstance();
};
