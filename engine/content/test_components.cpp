#include "engine/content/test_components.h"

#include <gtest/gtest.h>

namespace engine::testing_content {

std::vector<std::string>& Probe::calls() {
  static std::vector<std::string> list;
  return list;
}

RUMO_ENUM(Kind, {"NONE", Kind::NONE}, {"BIG", Kind::BIG}, {"SMALL", Kind::SMALL})

RUMO_RECORD(Slot) {
  type.field("index", &Slot::index)
      .field("pos", &Slot::pos)
      .field("picture", &Slot::picture)
      .field("holder", &Slot::holder);
}

RUMO_COMPONENT(Probe) {
  type.field("flag", &Probe::flag)
      .field("count", &Probe::count)
      .field("speed", &Probe::speed)
      .field("label", &Probe::label)
      .field("kind", &Probe::kind)
      .field("size", &Probe::size)
      .field("offset", &Probe::offset)
      .field("tint", &Probe::tint)
      .method("hit", &Probe::hit);
}

RUMO_COMPONENT(Holder) {
  type.field("target", &Holder::target)
      .field("probe", &Holder::probe)
      .field("objects", &Holder::objects)
      .field("picture", &Holder::picture)
      .field("pictures", &Holder::pictures)
      .field("prefab", &Holder::prefab)
      .field("slots", &Holder::slots)
      .field("click", &Holder::click);
}

std::shared_ptr<TestPicture> TestContext::picture(const std::string& name) {
  auto& p = pictures[name];
  if (!p) p = std::make_shared<TestPicture>(TestPicture{name});
  return p;
}

std::shared_ptr<void> TestContext::asset(AssetKind kind, const std::string& name,
                                         std::string& error) {
  auto it = pictures.find(name);
  if (kind != AssetKind::Sprite || it == pictures.end()) {
    error = std::string("no ") + assetKindName(kind) + " named " + name;
    return nullptr;
  }
  return it->second;
}

TemplateRef TestContext::templ(const std::string& name, std::string& error) {
  auto it = templates.find(name);
  if (it == templates.end()) {
    error = "no template named " + name;
    return nullptr;
  }
  return it->second;
}

TemplateRef parseOrFail(const std::string& name, const std::string& text, TestContext& context) {
  std::string error;
  auto t = TemplateParser::parse(name, nlohmann::json::parse(text), context, error);
  EXPECT_TRUE(t) << error;
  return t;
}

}  // namespace engine::testing_content
