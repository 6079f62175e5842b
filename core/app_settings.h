#pragma once
// The app's configuration: where its servers are, the advert units it asks the host for, and
// what the host reports of the installed app and the network. The values below are the
// built-in defaults; app/settings.json restates them for a person to edit, and the command
// line overrides single keys. The program puts the result into the world as a service:
//
//   world.service<AppSettings>().serviceServer   // TrovaSystem.REAL_SERVER
//   world.service<AppSettings>().contentUrl      // Util.downUrl ("" = the build's packs)

#include <string>
#include <string_view>

#include "engine/host/host_backend.h"
#include "engine/log/trace.h"
#include "engine/scene/world.h"

class AppSettings : public engine::Service {
 public:
  AppSettings() = default;
  explicit AppSettings(engine::World&) {}

  std::string serviceServer = "http://127.0.0.1:2021";  // plain HTTP, port 2021, no path
  std::string contentUrl;                        // ends in "/"; empty: the build's own packs folder
  std::string policyHost = "https://localhost";  // the terms and privacy pages
  std::string bannerAdUnit = "rumo-banner";
  std::string fullAdUnit = "rumo-interstitial";
  std::string applicationId = "com.trova.rumomain";
  int versionCode = 1;           // the installed version the host reports
  std::string network = "wifi";  // "wifi", "mobile" or "none"

  // Each returns "" when the value was taken, else why not (nothing changes then).
  // A JSON object of settings by key; an unknown key is an error, so a typo is not silent.
  std::string readJson(std::string_view text);
  std::string readFile(const std::string& path);
  // "key=value" from the command line.
  std::string readAssignment(std::string_view assignment);
  std::string set(std::string_view key, const engine::Json& value);

  // The host's facts (application id, version code, Wi-Fi).
  void applyTo(engine::HostSettings& host) const;
};
