#pragma once
// CameraView: the scene object the camera is (content may parent things to it: the host sits
// at (0, 0, 10) under it). While it is enabled the camera follows its world position.

#include "engine/scene/component.h"

namespace engine {

class CameraView : public Component {
 public:
  std::string typeName() const override { return "Camera"; }
  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
