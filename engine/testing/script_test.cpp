/*
 * Tests the parser by its commands and error messages, then plays a whole script in a Harness
 * world. In the played test a small component writes the input it sees into the trace, and the
 * test compares those events with the points and frames the script should produce.
 */
#include "engine/testing/script.h"

#include <gtest/gtest.h>

#include "engine/testing/harness.h"
#include "engine/testing/script_player.h"

namespace engine::testing {
namespace {

// Covers each verb once or more, both kinds of time and both kinds of point.
TEST(Script, ParsesEveryCommand) {
  auto [script, error] = parseScript(
      "# a comment\n"
      "@0.5 tap 512 307\n"
      "+1 tap @MainScene/Start   # trailing comment\n"
      "+0 down 1 2\n+0 move 3 4\n+0 up\n"
      "+0 drag 10 10 @a/b 0.25\n"
      "+0 back\n+0 shot title_1\n+0 dump\n"
      "+0 await scene name=MainScene timeout 3\n"
      "\n+2 quit\n");
  // An ASSERT, because the lines below dereference the script.
  ASSERT_TRUE(script) << error.line << ": " << error.message;
  ASSERT_EQ(script->commands.size(), 11u);
  const auto& c = script->commands;
  EXPECT_TRUE(c[0].absolute);
  EXPECT_EQ(c[0].time, 0.5);
  EXPECT_EQ(c[1].a.path, "MainScene/Start");
  EXPECT_EQ(c[5].kind, ScriptCommand::Drag);
  EXPECT_TRUE(c[5].b.isObject);
  EXPECT_EQ(c[5].duration, 0.25);
  EXPECT_EQ(c[9].text, "scene");
  EXPECT_EQ(c[9].fields.at(0), (std::pair<std::string, std::string>{"name", "MainScene"}));
  EXPECT_EQ(c[9].timeout, 3);
  EXPECT_EQ(c[10].line, 13);
}

TEST(Script, RejectsBadLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"tap 1 2", "time"},          {"+x tap 1 2", "bad time"},      {"+-1 tap 1 2", "bad time"},
      {"+0 tap 1", "point"},        {"+0 tap @", "path"},            {"+0 fly 1 2", "unknown"},
      {"+0 drag 1 2 3 4", "duration"}, {"+0 await", "event"},        {"+0 await a b", "KEY=VALUE"},
      {"+0 up now", "unexpected"},  {"+0 shot ../x", "shot name"},   {"+0 tap nan 2", "point"},
      {"+0 await x timeout", "seconds"}, {"+1e400 quit", "bad time"}, {"+0", "command"},
  };
  for (const auto& c : cases) {
    auto [script, error] = parseScript(std::string("+0 dump\n") + c.text + "\n");
    EXPECT_FALSE(script) << c.text;
    EXPECT_EQ(error.line, 2) << c.text;
    EXPECT_NE(error.message.find(c.why), std::string::npos) << c.text << " -> " << error.message;
  }
}

// Records press, release and back edges as trace events. Moves are not recorded, so a drag shows
// only its two ends.
class Button : public Component {
 public:
  void onUpdate() override {
    auto& in = world().service<Input>();
    if (in.pressedThisFrame()) log_("down", in);
    if (in.releasedThisFrame()) log_("up", in);
    if (in.backReleasedThisFrame()) world().trace().add("back");
  }
  void log_(const char* what, Input& in) {
    // Converted back to design units, so the trace can be compared directly with the numbers in
    // the script.
    Vec2 d = Input::worldToDesign(in.worldPosition());
    world().trace().add("touch", {{"what", what}, {"x", d.x}, {"y", d.y}});
  }
};

TEST(ScriptPlayer, APlayedScriptLeavesTheExpectedTrace) {
  Harness h;
  h.world().registerScene("Menu", [](World& w) {
    auto* b = w.createObject("Menu")->addChild("Start");
    // World (0, 0) lies at design (512, 307), hence 100 - 512 = -412 and 100 - 307 = -207.
    b->setLocalPosition(Vec2{-412, -207});  // design (100, 100)
    b->addComponent<Button>();
  });
  h.world().loadScene("Menu");
  auto [script, error] = parseScript(
      "@0 await scene name=Menu\n"
      "+0.5 tap @Menu/Start\n"
      "+0.1 drag 10 20 30 20 0.1\n"
      "+0 back\n"
      "+0 await back timeout 1\n"
      "+0 await never timeout 0.5\n");
  ASSERT_TRUE(script);
  ScriptPlayer player(h.world(), std::move(*script));
  // The player acts before each frame, so its input is seen in the frame that follows. The limit
  // of 600 frames ends the loop if the script never does.
  while (player.beforeFrame() == ScriptPlayer::State::Running && h.world().time().frameCount() < 600)
    h.frame();
  EXPECT_EQ(player.state(), ScriptPlayer::State::Failed);
  EXPECT_NE(player.error().find("line 6"), std::string::npos) << player.error();

  // The drag is due 0.1 s (6 frames) after the tap at frame 32, so it presses in frame 38. It
  // lasts another 6 frames and releases in frame 44.
  std::vector<std::string> touches;
  for (const auto& e : h.trace().find("touch"))
    touches.push_back(e["what"].get<std::string>() + " " + std::to_string(int(e["x"].get<float>())) +
                      "," + std::to_string(int(e["y"].get<float>())) + " f" +
                      std::to_string(e["frame"].get<int>()));
  // The scene loads in frame 1, so the await ends before frame 2; the tap is due 0.5 s (30
  // frames) later and its release follows a frame after the press.
  EXPECT_EQ(touches, (std::vector<std::string>{"down 100,100 f32", "up 100,100 f33",
                                               "down 10,20 f38", "up 30,20 f44"}));
  EXPECT_EQ(h.trace().count("back"), 1u);
}

}  // namespace
}  // namespace engine::testing
