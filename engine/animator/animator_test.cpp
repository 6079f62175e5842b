/*
 * Checks animators through a simulated world: parameters are set, whole frames are run, and the
 * state name and the sprite on the renderer are compared with what the controller's rules should
 * give. A fixture parses one controller and hands it to the animators it makes, so they share the
 * rules but keep their own values. Steps inside a test build on each other, since clip time and
 * parameters carry over. The last test needs no world and feeds faulty JSON to the parser.
 */
#include "engine/animator/animator.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

// The truck of the tow game and a mole that can be caught: a Direction int, a catch bool and
// a jump trigger pick among five clips.
constexpr const char* kController = R"({
  "parameters": {"Direction": {"type": "int", "default": 0}, "catch": {"type": "bool"},
                 "jump": {"type": "trigger"}},
  "states": {
    "right": {"frames": ["r1", "r2", "r3"], "fps": 10},
    "left": {"frames": ["l1", "l2"], "fps": 10},
    "down": {"frames": ["d1"]},
    "caught": {"frames": ["c1", "c2"], "fps": 10, "loop": false},
    "jump": {"frames": ["j1"]}
  },
  "default": "right",
  "rules": [
    {"state": "caught", "when": {"catch": true}},
    {"state": "jump", "when": {"jump": true}},
    {"state": "left", "when": {"Direction": 1}},
    {"state": "down", "when": {"Direction": {">": 1}}}
  ]
})";

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    auto texture = Texture::create(4, 4, {1, 1, 1, 1});
    // Any frame name resolves to a sprite carrying that name, so a test can read the current clip
    // frame as a string such as "r2".
    auto resolve = [texture](std::string_view name) {
      return Sprite::whole(texture, {0.5f, 0.5f}, 100.f, std::string(name));
    };
    auto parsed = parseAnimatorController(kController, resolve);
    // EXPECT rather than ASSERT, because gtest's fatal asserts can't be used in a constructor.
    EXPECT_TRUE(parsed) << parsed.error;
    controller = parsed.controller;
  }
  Animator* make(const char* name = "truck") {
    auto* o = h.world().createObject(name);
    o->addComponent<SpriteRenderer>();
    return o->addComponent<Animator>(controller);
  }
  static std::string shown(Animator* a) {
    auto* r = a->object().getComponent<SpriteRenderer>();
    return r && r->sprite ? r->sprite->name() : "";
  }
  engine::testing::Harness h;
  std::shared_ptr<AnimatorController> controller;
};

TEST_F(AnimatorTest, ParametersPickTheStateAndAChangeRestartsItsClip) {
  auto* a = make();
  // One animator runs through all the steps, so their order matters. A clip frame lasts 0.1 s at
  // 10 fps: right loops every 0.3 s, while caught, with loop off, stays on c2. Direction 3 misses
  // the rule for 1 and meets the one for above 1; 0 meets none and falls to the default.
  struct Step {
    const char* what;
    std::function<void(Animator*)> set;
    int frames;
    const char* state;
    const char* sprite;
  } steps[] = {
      {"default", [](Animator*) {}, 1, "right", "r1"},
      {"clip runs at 10 fps", [](Animator*) {}, 12, "right", "r3"},
      {"and loops", [](Animator*) {}, 6, "right", "r1"},
      {"Direction 1", [](Animator* x) { x->setInt("Direction", 1); }, 1, "left", "l1"},
      {"Direction 3", [](Animator* x) { x->setInt("Direction", 3); }, 1, "down", "d1"},
      {"Direction 0", [](Animator* x) { x->setInt("Direction", 0); }, 1, "right", "r1"},
      {"trigger", [](Animator* x) { x->setTrigger("jump"); }, 1, "jump", "j1"},
      {"trigger used up", [](Animator*) {}, 1, "right", "r1"},
      {"caught wins", [](Animator* x) { x->setBool("catch", true); }, 1, "caught", "c1"},
      {"once clip holds", [](Animator*) {}, 30, "caught", "c2"},
  };
  for (const auto& s : steps) {
    s.set(a);
    h.frames(s.frames);
    EXPECT_EQ(a->stateName(), s.state) << s.what;
    EXPECT_EQ(shown(a), s.sprite) << s.what;
  }
}

TEST_F(AnimatorTest, SpeedAndTimeScaleAndIndependentAnimators) {
  auto* a = make("a");
  auto* b = make("b");
  a->speed = 0.f;  // frozen on its first frame
  b->setInt("Direction", 1);
  h.frames(7);
  EXPECT_EQ(shown(a), "r1");
  EXPECT_EQ(shown(b), "l2");
  EXPECT_EQ(a->getInt("Direction"), 0);  // parameters are per animator

  a->speed = 1.f;
  // This stops time for the whole world, not for one animator. The 30 frames must leave nothing
  // owed, or the clip would jump once the scale is 1 again.
  h.world().time().setTimeScale(0.f);
  h.frames(30);
  EXPECT_EQ(shown(a), "r1");
  h.world().time().setTimeScale(1.f);
  h.frames(6);
  EXPECT_EQ(shown(a), "r2");
}

TEST_F(AnimatorTest, SwappingOrClearingTheControllerResetsParameters) {
  auto* a = make();
  a->setInt("Direction", 1);
  a->setBool("catch", true);
  h.frame();
  a->setController(nullptr);
  EXPECT_EQ(a->stateName(), "");
  h.frames(5);
  EXPECT_EQ(shown(a), "c1");   // the renderer keeps what it showed; nothing animates it
  a->controller = controller;  // as content or a game list assigns it
  // Read before any frame runs: the defaults must be back as soon as the controller is assigned,
  // not at the next update.
  EXPECT_EQ(a->getInt("Direction"), 0);
  EXPECT_FALSE(a->getBool("catch"));
  h.frame();
  EXPECT_EQ(a->stateName(), "right");
  a->setInt("nothing", 3);  // unknown: logged, no change
  EXPECT_EQ(
      h.trace().count("log", Json::object({{"text", "animator: no int parameter \"nothing\""}})),
      1u);
}

TEST(AnimatorController, RejectsBadInputWithAReason) {
  // The message must contain the given word. Only the case with two states expects a complaint
  // about the default; the single-state ones leave it out too, yet expect other errors.
  struct Case {
    const char* json;
    const char* mentions;
  } cases[] = {
      {"{", "JSON"},
      {R"({"states": {}})", "state"},
      {R"({"states": {"a": {"frames": [1]}}})", "sprite names"},
      {R"({"states": {"a": {"frames": []}, "b": {"frames": []}}})", "default"},
      {R"({"states": {"a": {"frames": [], "fps": 0}}})", "fps"},
      {R"({"states": {"a": {"frames": []}}, "rules": [{"state": "z", "when": {}}]})", "unknown"},
      {R"({"states": {"a": {"frames": []}}, "rules": [{"state": "a", "when": {"p": 1}}]})",
       "parameter"},
      {R"({"parameters": {"p": {"type": "float"}}, "states": {"a": {"frames": []}}})", "type"},
      {R"({"parameters": {"p": {"type": "bool"}}, "states": {"a": {"frames": []}},
          "rules": [{"state": "a", "when": {"p": {">": 1}}}]})",
       "int"},
  };
  for (auto c : cases) {
    auto r = parseAnimatorController(c.json);
    EXPECT_FALSE(r) << c.json;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.json << ": " << r.error;
  }
}

}  // namespace
}  // namespace engine
