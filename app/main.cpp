// rumo: the children's game collection. A window where there is a display, otherwise (or
// with --headless) a run driven by a script that writes a trace and screenshots.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "app/run.h"

namespace app {

std::string defaultDataDir() {
  // An empty variable counts as unset, here and for HOME below, so XDG_DATA_HOME="" with
  // HOME=/home/a gives /home/a/.local/share/rumo.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/rumo";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/rumo";
  // With neither variable the folder is relative to the current directory, so the result is never
  // empty and main has a folder to hand on.
  return ".rumo-data";
}

// Applies the sources in rising priority, so the order of the steps is the rule: --set
// content_url=A together with --content-url B ends with B. The first value refused ends the call
// with its reason, and the values taken before it stay in options.settings.
std::string readSettings(Options& options) {
#ifdef RUMO_SETTINGS_FILE
  // The default file may be missing where the program was installed: the built-in values hold.
  if (options.settingsFile.empty() && std::ifstream(RUMO_SETTINGS_FILE).good())
    options.settingsFile = RUMO_SETTINGS_FILE;
#endif
  AppSettings& settings = options.settings;
  if (!options.settingsFile.empty())
    if (std::string why = settings.readFile(options.settingsFile); !why.empty()) return why;
  for (const auto& value : options.settingValues)
    if (std::string why = settings.readAssignment(value); !why.empty()) return why;
  if (!options.serviceUrl.empty())
    if (std::string why = settings.set("service_server", options.serviceUrl); !why.empty())
      return why;
  if (!options.contentUrl.empty())
    if (std::string why = settings.set("content_url", options.contentUrl); !why.empty()) return why;
  // Copied back after the merge, because the set-up code reads options.contentUrl: an address from
  // the file or from --set must reach it just as one from the command line does. It may still be
  // empty, which setupContent takes as the build's packs folder.
  options.contentUrl = settings.contentUrl;
  options.serviceUrl = settings.serviceServer;
  return {};
}

}  // namespace app

int main(int argc, char** argv) {
  app::Options options;
  CLI::App cli{
      "rumo: fifty-four short touch games for young children.\n"
      "Plays in a window (mouse = finger, Escape = back key) where there is a display;\n"
      "headless, it runs the game loop at 60 frames per game second as fast as it can."};
  cli.add_flag("--headless", options.headless,
               "Run without a window (the default with no display)");
  cli.add_option("--data", options.dataDir,
                 "Data folder for downloaded packs, preferences and pictures "
                 "(default $XDG_DATA_HOME/rumo, i.e. ~/.local/share/rumo)");
  cli.add_option("--seed", options.seed, "Seed of the random source (default 1)");
  // Zero and negative values are refused while parsing. Left out, the optional stays empty and run
  // picks the limit itself.
  cli.add_option("--seconds", options.seconds, "Stop after this many seconds of game time")
      ->check(CLI::PositiveNumber);
  cli.add_option("--script", options.scriptFile,
                 "Script of touches and checks to play (see README)")
      ->check(CLI::ExistingFile);
  cli.add_option("--trace", options.traceFile, "Write the trace to this file as JSON lines");
  cli.add_option("--screenshot-dir", options.screenshotDir, "Folder for the script's screenshots");
  cli.add_option("--content-url", options.contentUrl,
                 "Base address of the content server (default: the build's packs folder)");
  cli.add_option("--service-url", options.serviceUrl, "Base address of the service server");
  cli.add_option("--settings", options.settingsFile,
                 "Settings file (default: app/settings.json of the source tree)");
  cli.add_option("--set", options.settingValues,
                 "One setting as key=value over the file's: service_server, content_url, "
                 "policy_host, banner_ad_unit, full_ad_unit, application_id, version_code, "
                 "network (wifi, mobile or none)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Help is itself a kind of ParseError, so it has to be caught first; exit prints the text and
    // returns 0.
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "rumo: %s (see --help)\n", e.what());
    // Exit code 2 marks bad options, settings or input files; run returns 1 for a script that
    // failed.
    return 2;
  }
  if (options.dataDir.empty()) options.dataDir = app::defaultDataDir();
  if (std::string why = app::readSettings(options); !why.empty()) {
    std::fprintf(stderr, "rumo: %s\n", why.c_str());
    return 2;
  }
  return app::run(options);
}
