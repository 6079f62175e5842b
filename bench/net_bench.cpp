// A 50 MB pack from a loopback server through engine/net while frames keep stepping, beside
// the curl command line fetching the same file in the same run.
//   engine_s / curl_s: wall time of each;  ratio: engine_s / curl_s (target <= 1.25)
//   max_frame_ms: the longest frame until the file is in place, all of it client work
//   (target <= 2); frames_over_2ms counts the frames over it across all iterations
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/data_folder.h"
#include "engine/net/http.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kPackBytes = 50 * 1024 * 1024;

struct Server {
  Server() : body(kPackBytes, '\0') {
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 2654435761u >> 24);
    http.Get("/aos/bigpack", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/zip");
    });
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    http.stop();
    thread.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/aos/bigpack"; }
  std::string body;
  httplib::Server http;
  int port = 0;
  std::thread thread;
};

// The curl command line, started with an argument vector; seconds, or a negative on failure.
double curlSeconds(const std::string& url, const std::string& out) {
  std::vector<std::string> args = {"curl", "-s", "-f", "-o", out, url};
  std::vector<char*> argv;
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

void BM_PackDownload(benchmark::State& state) {
  Server server;
  double engineTotal = 0, curlTotal = 0, maxFrameMs = 0;
  size_t frames = 0, slowFrames = 0;
  for (auto _ : state) {
    engine::World world;
    auto& http = world.service<engine::Http>();
    auto& folder = world.service<engine::DataFolder>();
    http.useNetwork();
    std::string curlOut = folder.root() + "/curl-copy";

    const double curl = curlSeconds(server.url(), curlOut);
    if (curl < 0) {
      state.SkipWithError("the curl command line failed");
      return;
    }

    auto t0 = Clock::now();
    auto request = http.download(server.url(), "bigpack");
    while (!request.done()) {
      auto f0 = Clock::now();
      world.frame();
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
      maxFrameMs = std::max(maxFrameMs, ms);
      if (ms > 2.0) ++slowFrames;
      ++frames;
    }
    double engine = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!request.ok() || std::filesystem::file_size(folder.root() + "/bigpack") != kPackBytes) {
      state.SkipWithError(("the download failed: " + request.errorText()).c_str());
      return;
    }
    state.SetIterationTime(engine);
    engineTotal += engine;
    curlTotal += curl;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_s"] = engineTotal / n;
  state.counters["curl_s"] = curlTotal / n;
  state.counters["ratio"] = engineTotal / curlTotal;
  state.counters["max_frame_ms"] = maxFrameMs;
  state.counters["frames"] = static_cast<double>(frames) / n;
  state.counters["frames_over_2ms"] = static_cast<double>(slowFrames);
  state.SetBytesProcessed(static_cast<int64_t>(n * kPackBytes));
}
BENCHMARK(BM_PackDownload)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
