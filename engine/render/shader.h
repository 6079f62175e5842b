#pragma once
// Shader: a named way of drawing that materials refer to. The system's material fixes look
// shaders up by name ("Sprite/Default", "Skeleton/Plain", "Skeleton/Ghost"); every one of them
// draws a textured, tinted, alpha-blended triangle in the software renderer.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Shader {
 public:
  static constexpr std::string_view kSpriteDefault = "Sprite/Default";
  static constexpr std::string_view kSkeletonPlain = "Skeleton/Plain";
  static constexpr std::string_view kSkeletonGhost = "Skeleton/Ghost";

  // A known shader by its name; none for another name (no log: the callers check).
  static std::shared_ptr<const Shader> find(std::string_view name);

  explicit Shader(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace engine
