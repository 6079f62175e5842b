/*
 * Creates one default material on first use; a change through any pointer reaches all holders.
 */
#include "engine/render/material.h"

namespace engine {

std::shared_ptr<Material> Material::defaultSprite() {
  static const std::shared_ptr<Material> material =
      std::make_shared<Material>("Sprites-Default", Shader::find(Shader::kSpriteDefault));
  return material;
}

}  // namespace engine
