#pragma once
// DesktopHost: the host layer on a desktop. It stands in for the activity and the two Java
// singletons: device facts come from its settings, pages open in the desktop's browser (only
// when a person is there to see them; headless it records only), adverts show nothing and
// report as closed, and the permission dialog grants.

#include <set>
#include <string>
#include <vector>

#include "engine/host/host_backend.h"

namespace engine {

class DesktopHost : public HostBackend {
 public:
  static constexpr const char* kPlayerActivityClass = "rumo.host.PlayerActivity";
  static constexpr const char* kUtilClass = "com.trova.rumomain.Util";
  static constexpr const char* kAdsClass = "com.trova.rumomain.AdmobManager";
  static constexpr double kDialogSeconds = 0.5;

  explicit DesktopHost(HostSettings settings = {}, bool openPages = false);
  ~DesktopHost() override;

  // A store id as the store knows them ("com.trova.rumomain").
  static bool validStoreId(const std::string& id);
  // The system language as its English name in lower case, from the locale variables.
  static std::string languageFromEnvironment();

  bool hasClass(const std::string& name) override;
  HostObject staticField(const std::string& className, const std::string& field) override;
  HostResult invoke(const std::string& target, const std::string& method,
                    const HostArgs& args) override;
  bool hasPermission(const std::string& name) override { return granted_.count(name) > 0; }
  double requestPermission(const std::string&) override { return kDialogSeconds; }
  void answerPermission(const std::string& name) override { granted_.insert(name); }
  void openUrl(const std::string& url) override;
  const HostSettings& settings() const override { return settings_; }

  // Addresses opened so far (headless too).
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  HostResult openStorePage(const std::string& id);
  HostResult openPage(const std::string& url);
  void reap();

  HostSettings settings_;
  bool openPages_;
  std::set<std::string> granted_;
  std::vector<std::string> opened_;
  std::vector<int> openers_;  // process ids of browser openers not yet reaped
};

}  // namespace engine
