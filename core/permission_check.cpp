/*
 * Runs the picture-permission check as an engine task, with `check` keeping a second one from
 * starting. DoCheck starts it; the task waits for the frame's end, asks the host, and on a refusal
 * opens the settings page and clears `check`, so a later call asks again. A granted permission
 * leaves `check` set.
 */
#include "core/permission_check.h"

#include "core/android_manager.h"
#include "engine/content/component_registry.h"
#include "engine/host/host.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"

engine::Ref<PermissionCheck> PermissionCheck::instance;

namespace {

const bool kResetsRegistered = [] {
  engine::AppContext::onReset([] { PermissionCheck::instance.reset(); });
  return true;
}();

}  // namespace

RUMO_COMPONENT(PermissionCheck) {
  type.field("check", &PermissionCheck::check);
}

PermissionCheck& PermissionCheck::GetInstance() {
  return ServiceInit::instance<PermissionCheck>(instance, "PermissionCheck");
}

const char* PermissionCheck::permissionFor(int apiLevel) {
  return apiLevel >= kMediaImagesApiLevel ? kMediaImages : kWriteStorage;
}

void PermissionCheck::DoCheck() {
  if (check) return;
  engine::startTask(this, PermissionCheckCoroutine(), "PermissionCheckCoroutine");
}

void PermissionCheck::OpenSetting() {
  AndroidManager::GetInstance().OpenSetting();
}

engine::Task PermissionCheck::PermissionCheckCoroutine() {
  check = true;
  co_await engine::endOfFrame();
  auto& host = world().service<engine::Host>();
  const std::string permission = permissionFor(AndroidManager::GetInstance().GetAndroidVersion());
  if (host.hasPermission(permission)) co_return;
  host.requestPermission(permission);
  // Focus is tested after this pause, since the dialog may not have taken it yet; without the
  // pause a refusal could be read before the user has answered.
  co_await engine::seconds(kDialogSettleSeconds);
  auto& input = world().service<engine::Input>();
  co_await engine::until([&input] { return input.hasFocus(); });
  if (!host.hasPermission(permission)) {
    OpenSetting();
    check = false;
  }
}
