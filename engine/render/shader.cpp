#include "engine/render/shader.h"

#include <array>

namespace engine {

std::shared_ptr<const Shader> Shader::find(std::string_view name) {
  // One instance per name for the process, so materials can compare shaders by pointer.
  static const std::array<std::shared_ptr<const Shader>, 3> known = {
      std::make_shared<const Shader>(std::string(kSpriteDefault)),
      std::make_shared<const Shader>(std::string(kSkeletonPlain)),
      std::make_shared<const Shader>(std::string(kSkeletonGhost)),
  };
  for (const auto& s : known)
    if (s->name() == name) return s;
  return nullptr;
}

}  // namespace engine
