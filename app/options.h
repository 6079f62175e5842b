#pragma once
// The command line of rumo.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app_settings.h"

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
  std::string settingsFile;                // default: the source tree's app/settings.json
  std::vector<std::string> settingValues;  // "key=value", after the file
  AppSettings settings;                    // the file, the values, then the two addresses
};

std::string defaultDataDir();
// The settings file, the --set values and the two addresses into options.settings; "" when
// all were taken, else why not.
std::string readSettings(Options& options);

}  // namespace app
