/*
 * Feeds the parser templates that must be refused, and checks that no template comes back and that
 * the error contains the expected text. One test goes through malformed content, a row per fault,
 * under the default limits; the other lowers the limits so that small inputs cross them. Both look
 * for a part of the message, so the text around that part may change freely.
 */
#include "engine/content/template_parser.h"

#include <gtest/gtest.h>

#include "engine/content/test_components.h"

namespace engine {
namespace {

using testing_content::TestContext;

// Each broken template fails as a whole, with a message that says where and what.
TEST(TemplateParserTest, BrokenTemplatesFailWithWhereAndWhat) {
  // `message` is the part of the error that matters for the row; many rows leave out the "template
  // T: object T: " that fail puts in front.
  struct Row {
    const char* json;
    const char* message;
  };
  // The texts must be valid JSON, since a syntax error would throw in nlohmann::json::parse before
  // the template parser runs. Some rows pass one check to reach the next: 3000000000 is whole but
  // above 2147483647, and 1e39 fits a double but not a float. A path of "" finds the root, which
  // carries only a Holder, so those rows fail on the component and not on the path.
  const Row rows[] = {
      {R"([1])", "template T: an object must be a JSON object"},
      {R"({"components": [{"Nope": {}}]})", "template T: object T: unknown component type Nope"},
      {R"({"components": [{"Probe": {"nope": 1}}]})", "T: Probe.nope: unknown field"},
      {R"({"components": [{"Probe": {"count": "3"}}]})", "Probe.count: must be a whole number"},
      {R"({"components": [{"Probe": {"count": 3000000000}}]})",
       "Probe.count: must be a whole number within int range"},
      {R"({"components": [{"Probe": {"count": 1.5}}]})", "Probe.count: must be a whole number"},
      {R"({"components": [{"Probe": {"speed": 1e39}}]})", "Probe.speed: must be a finite number"},
      {R"({"components": [{"Probe": {"kind": "HUGE"}}]})",
       "Probe.kind: \"HUGE\" is not a value of enum Kind"},
      {R"({"components": [{"Probe": {"tint": "#12345"}}]})", "Probe.tint: must be [r, g, b]"},
      {R"({"components": [{"Probe": {"enabled": 1}}]})", "Probe.enabled: must be true or false"},
      {R"({"components": [{"Probe": []}]})", "Probe: fields must be a JSON object"},
      {R"({"components": [{"Probe": {}, "Holder": {}}]})",
       "each component is {\"Type\": {fields}}"},
      {R"({"components": [{"Holder": {"target": "Missing"}}]})",
       "Holder.target: no object at \"Missing\" in the template"},
      {R"({"components": [{"Holder": {"probe": ""}}]})",
       "Holder.probe: the object at \"\" has no Probe"},
      {R"({"components": [{"Holder": {"probe": {"path": "", "index": 0}}}]})",
       "Holder.probe: component 0 of \"\" is not a Probe"},
      {R"({"components": [{"Holder": {"picture": "lost"}}]})",
       "Holder.picture: no sprite named lost"},
      {R"({"components": [{"Holder": {"picture": 3}}]})", "Holder.picture: must name a sprite"},
      {R"({"components": [{"Holder": {"prefab": "Lost"}}]})",
       "Holder.prefab: no template named Lost"},
      {R"({"components": [{"Holder": {"slots": [{"nope": 1}]}}]})",
       "Holder.slots: unknown field nope of Slot"},
      {R"({"components": [{"Holder": {"pictures": "wheel"}}]})", "Holder.pictures: must be a list"},
      {R"({"components": [{"Holder": {"click": {"target": "", "method": "hit"}}}]})",
       "Holder.click: the object at \"\" has no component with a method hit"},
      {R"({"components": [{"Holder": {"click": {"method": "hit", "arg": 1.5}}}]})",
       "Holder.click: \"arg\" must be a whole number or a text"},
      {R"({"rotation": [10, 0, 0]})", "\"rotation\": x must be 0 and y 0 or 180"},
      {R"({"rotation": [0, 90, 0]})", "\"rotation\": x must be 0 and y 0 or 180"},
      {R"({"scale": [1]})", "\"scale\" must be a number, [x, y] or [x, y, z]"},
      {R"({"layer": 32})", "\"layer\" must be a whole number from 0 to 31"},
      {R"({"colour": 1})", "unknown key \"colour\""},
      {R"({"children": [{"active": true}]})", "object T: a child without a \"name\""},
      {R"({"children": [{"name": "a", "children": [{"name": "b", "position": [1, "x"]}]}]})",
       "object a/b: \"position\" must be [x, y] or [x, y, z]"},
  };
  TestContext context;
  context.picture("wheel");
  for (const auto& row : rows) {
    // Fresh for each row, so a message left by an earlier row cannot satisfy this one.
    std::string error;
    auto t = TemplateParser::parse("T", nlohmann::json::parse(row.json), context, error);
    EXPECT_FALSE(t) << row.json;
    EXPECT_NE(error.find(row.message), std::string::npos) << row.json << "\n  gave: " << error;
  }
}

TEST(TemplateParserTest, LimitsBoundNestingAndSize) {
  TestContext context;
  TemplateLimits limits;
  limits.maxDepth = 8;
  limits.maxNodes = 20;
  limits.maxListItems = 3;
  limits.maxTextBytes = 4;
  // Ten wraps around one object give eleven levels, depths 0 to 10. Reading stops at depth 9, the
  // first above 8, with only nine nodes added, so the node limit plays no part.
  nlohmann::json deep = {{"name", "x"}};
  for (int i = 0; i < 10; ++i) deep = {{"name", "x"}, {"children", {deep}}};
  // The root counts too: with 19 children the limit of 20 is reached, and the twentieth child is
  // refused. Equal names among siblings are no fault.
  nlohmann::json wide = {{"children", nlohmann::json::array()}};
  for (int i = 0; i < 30; ++i) wide["children"].push_back({{"name", "c"}});
  // The list of four is refused by its count before an item is read, and "12345" is one byte over
  // the text limit.
  const std::pair<nlohmann::json, const char*> rows[] = {
      {deep, "objects nest deeper than 8"},
      {wide, "more than 20 objects"},
      {nlohmann::json::parse(R"({"components": [{"Holder": {"objects": ["", "", "", ""]}}]})"),
       "more than 3 items"},
      {nlohmann::json::parse(R"({"components": [{"Probe": {"label": "12345"}}]})"),
       "must be a text of at most 4 bytes"},
  };
  for (const auto& [json, message] : rows) {
    std::string error;
    EXPECT_FALSE(TemplateParser::parse("T", json, context, error, false, limits));
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine
