// A 50 MB pack fetched by the category screen's download (tap, bar, transfer, check, finish)
// from a loopback server, beside the curl command line fetching the same file in the same run.
//   app_s: tap to the end of the download (transfer, pack check, bar gone)
//   transfer_s: tap to the transfer's end as the menu sees it;  curl_s: the command line
//   ratio: transfer_s / curl_s (target <= 1.25);  app_ratio: app_s / curl_s
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/app_settings.h"
#include "core/util.h"
#include "engine/content/content.h"
#include "engine/files/data_folder.h"
#include "engine/host/fake_host.h"
#include "engine/net/fake_http_transport.h"
#include "engine/net/http.h"
#include "engine/testing/harness.h"
#include "engine/ui/font.h"
#include "menus/main_scene.h"

// posix_spawnp takes the environment explicitly; passing this one gives curl the same variables as
// the benchmark.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kPackBytes = 50 * 1024 * 1024;

struct Server {
  Server() : body(kPackBytes, '\0') {
    // Takes bits 24 to 31 of the product, so the body varies from byte to byte: i = 1 gives 0x9E
    // and i = 2 gives 0x3C.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 2654435761u >> 24);
    http.Get("/aos/jobpolice", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/zip");
    });
    // The system picks a free port. Binding happens before the thread starts, so base() has the
    // right port as soon as the constructor returns, and the wait below makes sure that the server
    // is running by then.
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    // stop makes listen_after_bind return; without it join would keep waiting, and destroying an
    // unjoined thread would end the program.
    http.stop();
    thread.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
  std::string body;
  httplib::Server http;
  int port = 0;
  std::thread thread;
};

// Wall time of one curl run, process start included, or -1 when it could not start, was killed or
// exited with an error; -f turns an HTTP error status into such an exit.
double curlSeconds(const std::string& url, const std::string& out) {
  std::vector<std::string> args = {"curl", "-s", "-f", "-o", out, url};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto t0 = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

void BM_CategoryDownload(benchmark::State& state) {
  Server server;
  double appTotal = 0, curlTotal = 0, transferTotal = 0;
  for (auto _ : state) {
    engine::testing::Harness h;
    engine::World& world = h.world();
    auto owned = std::make_unique<engine::FakeHost>();
    owned->answer("getVersion", {5});
    owned->answer("isWifiConnected", {true});
    world.service<engine::Host>().setBackend(std::move(owned));
    world.service<engine::ui::Fonts>().setFixedMetrics(true);
    world.service<engine::Content>();
    world.service<AppSettings>().serviceServer = "http://service.test:2021";
    engine::FakeHttpAnswer status;
    status.body =
        R"({"time": 1700000000000, "status_info": {"language": "korean", "version_code": 5, "active": 1},
                      "youtube_info": {"link": "", "img": ""}, "more_info": {"package": "", "icon": ""},
                      "event_info": [], "popup_period": 24, "popup_list": []})";
    auto& http = world.service<engine::Http>();
    // The menu's start-up request is answered by the fake transport; the real network is switched
    // on only after the menu is built.
    http.fake()->answer("http://service.test:2021/rpc/mobile/other/main/init/v2/", status);
    Util& util = Util::getInstance();
    util.gameSubject = 1;
    MainScene::isStartApp = false;
    world.loadScene("MainScene");
    h.runUntil([&] { return h.find("CanvasCategory/Panel/Ui/Menu Bg/Game 0") != nullptr; }, 600);
    MainScene* menu = h.find("MainScene")->getComponent<MainScene>();
    util.downUrl = server.base();
    http.useNetwork();

    auto& folder = world.service<engine::DataFolder>();
    // Runs before the clock of the app's download starts, so its time goes into the counters but
    // not into the iteration time.
    const double curl = curlSeconds(server.base() + "aos/jobpolice", folder.root() + "/curl-copy");
    if (curl < 0) {
      state.SkipWithError("the curl command line failed");
      return;
    }
    auto t0 = Clock::now();
    menu->ResourceDownLoad(0);
    // Matches the end of the transfer whatever its outcome; success is checked after the loop,
    // where exactly one event with error "none" must exist.
    const engine::Json done = {{"url", server.base() + "aos/jobpolice"}};
    double transfer = -1;
    while (!menu->_progressObjList.empty()) {
      h.frame();
      if (transfer < 0 && h.trace().count("http_done", done) > 0)
        transfer = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    double app = std::chrono::duration<double>(Clock::now() - t0).count();
    if (h.trace().count("http_done",
                        {{"url", server.base() + "aos/jobpolice"}, {"error", "none"}}) != 1) {
      state.SkipWithError("the download failed");
      return;
    }
    state.SetIterationTime(app);
    appTotal += app;
    curlTotal += curl;
    transferTotal += transfer;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["app_s"] = appTotal / n;
  state.counters["curl_s"] = curlTotal / n;
  state.counters["transfer_s"] = transferTotal / n;
  // Ratio of the sums, not the mean of the ratios: transfers of 2 s and 1 s against curl's 1 s and
  // 4 s give 3 / 5 = 0.6.
  state.counters["ratio"] = transferTotal / curlTotal;
  state.counters["app_ratio"] = appTotal / curlTotal;
  state.SetBytesProcessed(static_cast<int64_t>(n * kPackBytes));
}
// UseManualTime makes the library report what SetIterationTime was given, leaving out the menu's
// start-up and the curl run.
BENCHMARK(BM_CategoryDownload)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
