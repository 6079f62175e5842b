#pragma once
// Component and asset types for the content tests, with a pack context of named pictures.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/component_registry.h"
#include "engine/content/template_parser.h"
#include "engine/ui/click_binding.h"

namespace engine {

// Stands for a sprite in tests that need no renderer.
struct TestPicture {
  std::string name;
};
template <>
struct AssetTraits<TestPicture> {
  static constexpr bool known = true;
  static constexpr AssetKind kind = AssetKind::Sprite;
};

namespace testing_content {

enum class Kind { NONE = 0, BIG = 10, SMALL = 20 };

struct Slot {
  int index = 0;
  Vec2 pos;
  std::shared_ptr<TestPicture> picture;
  Ref<SceneObject> holder;
};

// Notes its creation and enabling, so tests see what ran.
class Probe : public Component {
 public:
  static std::vector<std::string>& calls();
  void onCreate() override { calls().push_back(object().name() + ":create"); }
  void onEnable() override { calls().push_back(object().name() + ":enable"); }
  bool flag = false;
  int count = 50;  // a declared default that content may leave alone
  float speed = 0.f;
  std::string label;
  Kind kind = Kind::NONE;
  Vec2 size;
  Vec3 offset;
  Color tint;
  void hit(int n) { count += n; }
};

class Holder : public Component {
 public:
  Ref<SceneObject> target;
  Ref<Probe> probe;
  std::vector<Ref<SceneObject>> objects;
  std::shared_ptr<TestPicture> picture;
  std::vector<std::shared_ptr<TestPicture>> pictures;
  TemplateRef prefab;
  std::vector<Slot> slots;
  ui::ClickBinding click;
};

// Pictures and templates by name, as a pack offers them.
class TestContext : public TemplateContext {
 public:
  std::shared_ptr<void> asset(AssetKind kind, const std::string& name, std::string& error) override;
  TemplateRef templ(const std::string& name, std::string& error) override;
  std::shared_ptr<TestPicture> picture(const std::string& name);
  std::map<std::string, std::shared_ptr<TestPicture>> pictures;
  std::map<std::string, TemplateRef> templates;
};

// A template from JSON text, or a failed test.
TemplateRef parseOrFail(const std::string& name, const std::string& text, TestContext& context);

// Real assets of every kind, for packs built in tests.
class AssetHolder : public Component {
 public:
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<Texture> texture;
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<SkeletonData> skeleton;
  std::shared_ptr<AnimatorController> controller;
  std::shared_ptr<Material> material;
  TemplateRef prefab;
};

std::string pngBytes(int width, int height, Color color = {1, 0, 0, 1});
std::string wavBytes(double seconds);
// A pack with one of everything: pack.json and its files, as the packer would write them.
// "Cart" holds an AssetHolder naming every asset, and a Holder child that names the sprite.
std::vector<std::pair<std::string, std::string>> examplePackFiles();
// Those files as an archive, pack.json replaced when `manifest` is given.
std::string archiveOf(std::vector<std::pair<std::string, std::string>> files);

}  // namespace testing_content
}  // namespace engine
