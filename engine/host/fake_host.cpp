#include "engine/host/fake_host.h"

#include "engine/host/desktop_host.h"

namespace engine {

std::vector<std::string> FakeHost::methods() const {
  std::vector<std::string> out;
  for (const auto& c : calls_) out.push_back(c.method);
  return out;
}

bool FakeHost::hasClass(const std::string& name) {
  if (!settings_.hostObjects) return false;
  return name == DesktopHost::kPlayerActivityClass || name == DesktopHost::kUtilClass ||
         name == DesktopHost::kAdsClass;
}

HostObject FakeHost::staticField(const std::string& className, const std::string& field) {
  if (hasClass(className) && className == DesktopHost::kPlayerActivityClass &&
      field == "currentActivity")
    return {"activity"};
  return {};
}

HostResult FakeHost::invoke(const std::string& target, const std::string& method,
                            const HostArgs& args) {
  calls_.push_back({target, method, args});
  if (auto it = answers_.find(method); it != answers_.end()) return it->second;
  if (method == "getInstance" && hasClass(target))
    return {HostObject{target == DesktopHost::kUtilClass ? "util" : "admob"}};
  return {};
}

double FakeHost::requestPermission(const std::string& name) {
  requested_.push_back(name);
  auto it = dialogs_.find(name);
  return it == dialogs_.end() ? Dialog{}.seconds : it->second.seconds;
}

void FakeHost::answerPermission(const std::string& name) {
  auto it = dialogs_.find(name);
  if (it == dialogs_.end() || it->second.grants) granted_.insert(name);
}

}  // namespace engine
