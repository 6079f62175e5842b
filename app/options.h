#pragma once
// The command line of rumo.

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  std::string dataDir;  // default: $XDG_DATA_HOME/rumo, else ~/.local/share/rumo
  uint64_t seed = 1;
  std::optional<double> seconds;  // stop after this much game time
  std::string scriptFile;
  std::string traceFile;
  std::string screenshotDir;
  std::string contentUrl;
  std::string serviceUrl;
};

std::string defaultDataDir();

}  // namespace app
