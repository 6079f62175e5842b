#include "app/run.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/testing/script_player.h"

namespace app {
namespace {

constexpr double kDemoSeconds = 10.0;  // a headless run with neither script nor --seconds

// Until the real first scene exists: a small scene that shows the loop runs.
void registerDemoScene(engine::World& world) {
  world.registerScene("Demo", [](engine::World& w) { w.createObject("Demo"); });
}

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int run(const Options& options) {
  engine::setLogEcho(true);
  engine::World world;
  world.random().setSeed(options.seed);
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

  registerDemoScene(world);
  world.loadScene("Demo");

  double limit = options.seconds.value_or(player ? 1e9 : kDemoSeconds);
  int exitCode = 0;
  while (world.time().unscaledTime() + 1e-9 < limit) {
    if (player) {
      auto state = player->beforeFrame();
      if (state == engine::testing::ScriptPlayer::State::Failed) {
        std::fprintf(stderr, "rumo: %s\n", player->error().c_str());
        exitCode = 1;
        break;
      }
      if (state != engine::testing::ScriptPlayer::State::Running) break;
    }
    world.frame(engine::kFrameSeconds);
  }
  world.trace().add("quit", {{"seconds", world.time().unscaledTime()}});
  if (!options.traceFile.empty()) std::printf("rumo: trace written to %s\n", options.traceFile.c_str());
  return exitCode;
}

}  // namespace app
