#pragma once
// A component that templates carry with a list of their skeleton objects. It does nothing:
// the skeletons' materials are set right where they are made (Util::SetSkeletonShader).

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"

class SkeletonShader : public engine::Component {
 public:
  std::string typeName() const override { return "SkeletonShader"; }

  void Init() {}
  void onStart() override {}

  std::vector<engine::Ref<engine::SceneObject>> skeletonList;
};
