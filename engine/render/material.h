#pragma once
// Material: how a renderer draws: a name (the system looks materials up by it and skips those
// named "stencil_mask"), a shader, and the stencil role. A mask writes the stencil wherever
// its sprite is opaque (it draws its own colour too, usually fully transparent); a
// draw-in-mask renderer shows only where a mask with the same reference has written.
// Shared by every renderer that uses it (std::shared_ptr).

#include <memory>
#include <string>

#include "engine/render/shader.h"

namespace engine {

enum class StencilMode { None, Mask, DrawInMask };

class Material {
 public:
  Material(std::string name, std::shared_ptr<const Shader> shader,
           StencilMode stencil = StencilMode::None, int stencilRef = 1)
      : name_(std::move(name)),
        shader_(std::move(shader)),
        stencil_(stencil),
        stencilRef_(stencilRef) {}

  // The material renderers use when none is set: "Sprites-Default" on "Sprite/Default".
  static std::shared_ptr<Material> defaultSprite();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::shared_ptr<const Shader>& shader() const { return shader_; }
  void setShader(std::shared_ptr<const Shader> shader) { shader_ = std::move(shader); }
  StencilMode stencil() const { return stencil_; }
  void setStencil(StencilMode mode) { stencil_ = mode; }
  int stencilRef() const { return stencilRef_; }
  void setStencilRef(int ref) { stencilRef_ = ref; }

 private:
  std::string name_;
  std::shared_ptr<const Shader> shader_;
  StencilMode stencil_ = StencilMode::None;
  int stencilRef_ = 1;
};

}  // namespace engine
