/*
 * Runs one session of the game from set-up to exit code. The world is built first, then the
 * optional script player, the screen, the devices and the content, and a loop advances the clock
 * frame by frame. Before each frame the script player may act or end the run; the frame itself
 * goes through the window or straight to the world. The time limit, the end of the script, a
 * closed window or a quit request from the host stops the loop.
 */
#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/platform.h"
#include "engine/host/host.h"
#include "engine/log/log.h"

namespace app {
namespace {

constexpr double kDemoSeconds = 10.0;  // a headless run with neither script nor --seconds
constexpr size_t kTraceEventsInMemory = 200000;  // scripts await on recent events only

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

int run(const Options& options) {
  engine::setLogEcho(true);
  engine::World world;
  world.random().setSeed(options.seed);
  world.trace().setMemoryLimit(kTraceEventsInMemory);
  if (!options.traceFile.empty() && !world.trace().openFile(options.traceFile)) {
    std::fprintf(stderr, "rumo: cannot write the trace to %s\n", options.traceFile.c_str());
    return 2;
  }

  std::optional<engine::testing::ScriptPlayer> player;
  if (!options.scriptFile.empty()) {
    std::string text;
    if (!readFile(options.scriptFile, text)) {
      std::fprintf(stderr, "rumo: cannot read the script %s\n", options.scriptFile.c_str());
      return 2;
    }
    auto [script, error] = engine::testing::parseScript(text);
    if (!script) {
      std::fprintf(stderr, "rumo: %s:%d: %s\n", options.scriptFile.c_str(), error.line,
                   error.message.c_str());
      return 2;
    }
    player.emplace(world, std::move(*script));
  }

  bool window = !options.headless && displayAvailable();
  // The screen comes before the devices: opening a window may fail, and the returned value, not
  // the request, decides whether sound and the environment's language are used.
  window = setupScreen(world, options, window, player ? &*player : nullptr);
  setupDevices(world, options, window);
  world.loadScene(setupContent(world, options));

  // Headless, a run without a script is a short demo; in a window it lasts until closed.
  double limit = options.seconds.value_or(player || window ? 1e12 : kDemoSeconds);
  int exitCode = 0;
  // The small margin absorbs rounding in the summed frame times: with --seconds 1, sixty steps of
  // 1/60 s may add up to a hair under 1, and without it a sixty-first frame would run.
  while (world.time().unscaledTime() + 1e-9 < limit) {
    if (player) {
      auto state = player->beforeFrame();
      if (state == engine::testing::ScriptPlayer::State::Failed) {
        std::fprintf(stderr, "rumo: %s\n", player->error().c_str());
        exitCode = 1;
        break;
      }
      // A state other than Running and Failed ends the loop with exit code 0.
      if (state != engine::testing::ScriptPlayer::State::Running) break;
    }
    if (window) {
      if (!windowFrame(world)) break;
    } else {
      world.frame(engine::kFrameSeconds);
    }
    if (auto* host = world.findService<engine::Host>(); host && host->quitRequested()) break;
  }
  world.trace().add("quit", {{"seconds", world.time().unscaledTime()}});
  if (!options.traceFile.empty()) std::printf("rumo: trace written to %s\n", options.traceFile.c_str());
  return exitCode;
}

}  // namespace app
