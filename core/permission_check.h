#pragma once
// Makes sure the app holds the permission for the device's pictures: at each load of the menu
// it tests the permission, asks with the system dialog when it is missing, and opens the app's
// page in the system settings when the user refuses. The menu never waits for it.

#include <string>

#include "core/service_init.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/task/task.h"

class PermissionCheck : public engine::Component, public ServiceInit {
 public:
  static constexpr const char* kMediaImages = "android.permission.READ_MEDIA_IMAGES";
  static constexpr const char* kWriteStorage = "android.permission.WRITE_EXTERNAL_STORAGE";
  static constexpr int kMediaImagesApiLevel = 33;  // READ_MEDIA_IMAGES from this level on
  static constexpr double kDialogSettleSeconds = 0.2;

  std::string typeName() const override { return "PermissionCheck"; }

  // The living instance; else the first in the open scene; else a new object "PermissionCheck"
  // kept across scene loads. Nothing is initialised.
  static PermissionCheck& GetInstance();
  void init() override {}

  // Starts a check unless one ran (and was not refused); `check` is true when it returns.
  void DoCheck();
  void OpenSetting();
  // The permission this API level asks for.
  static const char* permissionFor(int apiLevel);

  static engine::Ref<PermissionCheck> instance;
  bool check = false;

 private:
  engine::Task PermissionCheckCoroutine();
};
