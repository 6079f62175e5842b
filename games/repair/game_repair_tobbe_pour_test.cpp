/*
 * Runs the pouring scene in a world built in code, with generated skeletons and silent clips
 * instead of a content pack. The fixture assembles the step object, binds and starts the scene,
 * and then leaves the clock to the test, which presses, releases and lets simulated seconds pass.
 * Results are read from the scene's state, the level's height and the harness trace of sounds and
 * logs. Durations are checked as frame counts at 60 frames a second, with a few frames of
 * tolerance.
 */
#include "games/repair/game_repair_tobbe_pour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/rig_generator.h"
#include "engine/testing/harness.h"
#include "menus/game_scene.h"

namespace {

constexpr engine::Vec2 kAnywhere{100.f, 500.f};
constexpr float kTurn = 0.5f;  // the vehicle's turn into position and back

class TobbePour {
 public:
  // The default height lies 40 units under the top, so a full pour takes 1 s.
  explicit TobbePour(float oilY = 105.2f) {
    engine::World& w = h.world();
    engine::SceneObject* camera = w.createObject("Main Camera");
    camera->setLocalPosition(engine::Vec3{0.f, 0.f, -10.f});
    // Util is a shared instance, so each fixture points its camera and game scene at objects of
    // its own world.
    util._camera = camera->addComponent<engine::CameraView>();
    engine::SceneObject* host = w.createObject("GameScene");
    host->addComponent<GameScene>();
    util.gameSceneObj = host;

    engine::SceneObject* panel = w.createObject("panel");
    panel->setPosition(engine::Vec2{-512.f, -307.f});
    step = w.createObject("5", panel);
    // Animation names with their lengths in seconds. "2" and "4" are the turns, so their 0.5 must
    // stay equal to kTurn.
    tobbe = rig(step->addChild("tobbe_spine"), R"({"1": 1.0, "2": 0.5, "3": 1.0, "4": 0.5})");
    full = tobbe->object().addChild("full")->addComponent<engine::SpriteRenderer>();
    full->setAlpha(0.f);
    rig(step->addChild("wumi_spine"), R"({"1": 1.0, "2": 1.0, "3": 1.0})");
    oil = step->addChild("Oil");
    oil->setLocalPosition(engine::Vec3{500.f, oilY, 0.f});
    oil->addChild("1");
    oil->addChild("2")->setActive(false);

    // The scene finds its children by name, so it is bound after they exist; the clips go in
    // before startGame, which plays the narration.
    scene = step->addComponent<GameRepairTobbePour>();
    scene->panel = panel;
    // 800 samples at 8000 Hz last 0.1 s, shorter than the pours tested, so a pour sound still
    // playing later must be looping.
    for (const char* name : {"narr_5", "snd_concrete", "snd_wumi_excited"})
      scene->soundObject.infoList.push_back(
          {name, engine::AudioClip::fromSamples(name, 8000, 1, std::vector<int16_t>(800))});
    scene->endScene.add([this] { endFrame = now(); });
    EXPECT_TRUE(scene->makeStep());
    scene->startGame();
    h.frame();
  }

  uint64_t now() { return h.world().time().frameCount(); }
  size_t sounds(const char* clip) { return h.trace().count("sound", {{"clip", clip}}); }
  // The scene built here has no card pictures, so a shown card is recognised by the log line it
  // leaves.
  size_t cards() { return h.trace().count("log", {{"text", "GameScene: card 3 has no picture"}}); }
  int loopingEffects() {
    int n = 0;
    for (const auto& ref : SoundManager::getInstance()._audioObjList)
      if (engine::SceneObject* o = ref.get())
        if (auto* s = o->getComponent<engine::AudioSource>(); s && s->loop() && s->isPlaying()) ++n;
    return n;
  }
  bool frameOneShown() { return oil->findChild("1")->activeSelf(); }

  engine::testing::Harness h;
  Util& util = Util::getInstance();
  engine::SceneObject* step = nullptr;
  engine::SceneObject* oil = nullptr;
  engine::SkeletonAnimation* tobbe = nullptr;
  engine::SpriteRenderer* full = nullptr;
  GameRepairTobbePour* scene = nullptr;
  uint64_t endFrame = 0;

 private:
  static engine::SkeletonAnimation* rig(engine::SceneObject* obj, const std::string& animations) {
    auto json = engine::RigGenerator::generateFromDescription(R"({"animations": )" + animations +
                                                              R"(, "initial": "1"})");
    EXPECT_TRUE(json);
    return obj->addComponent<engine::SkeletonAnimation>(engine::parseSkeletonData(*json).data);
  }
};

TEST(GameRepairTobbePourTest, PressAndReleaseDriveThePourState) {
  struct Row {
    const char* name;
    std::vector<float> holds;  // alternately held and released for these seconds
    const char* state;
    size_t pours;  // pour sounds started
  };
  const Row rows[] = {
      {"turning", {0.3f}, "2", 0},
      {"released while turning", {0.3f, 0.3f}, "1", 0},
      {"pouring", {0.7f}, "3", 1},
      {"released while pouring", {0.7f, 0.2f}, "4", 1},
      {"pressed while turning back", {0.7f, 0.2f, 0.1f}, "2", 1},
      {"turned back", {0.7f, 0.7f}, "1", 1},
      {"a second pour", {0.7f, 0.2f, 0.7f}, "3", 2},
  };
  // Even entries press and odd ones release. In "a second pour" the release at 0.7 s starts the
  // turn back, the press 0.2 s later interrupts it, and the last 0.7 s outlast the 0.5 s turn,
  // giving state "3" and a second pour sound.
  for (const Row& r : rows) {
    TobbePour s;
    for (size_t i = 0; i < r.holds.size(); ++i) {
      if (i % 2 == 0)
        s.h.down(kAnywhere);
      else
        s.h.up();
      s.h.seconds(r.holds[i]);
    }
    EXPECT_EQ(s.scene->pourState(), r.state) << r.name;
    EXPECT_EQ(s.sounds("snd_concrete"), r.pours) << r.name;
    bool pouring = std::string(r.state) == "3";
    EXPECT_EQ(s.loopingEffects(), pouring ? 1 : 0)
        << r.name << ": the pour loops only while pouring";
  }
}

TEST(GameRepairTobbePourTest, AReleaseKeepsTheLevelAndEachPourRunsFromItsHeight) {
  TobbePour s;
  s.h.down(kAnywhere);
  s.h.seconds(kTurn + 0.4f);
  s.h.up();
  s.h.frame();
  // About 0.4 s of rising is 16 units, so the level is near 121.2 and the next pour needs about
  // 0.6 s after its turn.
  const float y = s.oil->localPosition().y;
  const bool frame = s.frameOneShown();
  EXPECT_GT(y, 105.2f);
  EXPECT_LT(y, 145.2f);
  s.h.seconds(2.0);
  EXPECT_FLOAT_EQ(s.oil->localPosition().y, y) << "the level stops where it is";
  EXPECT_EQ(s.frameOneShown(), frame) << "and on the frame it showed";

  // The next pour takes (145.2 - y) / 40 s after the turn.
  s.h.down(kAnywhere);
  uint64_t pressed = s.now();
  ASSERT_TRUE(s.h.runUntil([&] { return s.scene->isSuccess(); }, 600));
  double expected = (kTurn + GameRepairTobbePour::riseSeconds(y)) * 60.0;
  EXPECT_NEAR(static_cast<double>(s.now() - pressed), expected, 3.0);
}

TEST(GameRepairTobbePourTest, RiseSecondsAreFortyUnitsASecondAndNeverNegative) {
  struct Row {
    float y0;
    float seconds;
  };
  // From 65.2 the way is 80 units, hence 2 s; from 200 the difference is negative and the result
  // is held at 0.
  for (const Row& r : {Row{105.2f, 1.f}, Row{65.2f, 2.f}, Row{145.2f, 0.f}, Row{200.f, 0.f}})
    EXPECT_NEAR(GameRepairTobbePour::riseSeconds(r.y0), r.seconds, 1e-5f) << r.y0;

  TobbePour above(160.f);
  above.h.down(kAnywhere);
  above.h.seconds(kTurn + 0.1f);
  EXPECT_TRUE(above.scene->isSuccess()) << "a level already at the top succeeds at once";
  EXPECT_FLOAT_EQ(above.oil->localPosition().y, 145.2f);
}

TEST(GameRepairTobbePourTest, TheFullLevelCheersAndGivesCardThreeAfterThreeSeconds) {
  TobbePour s;
  s.h.down(kAnywhere);
  ASSERT_TRUE(s.h.runUntil([&] { return s.scene->isSuccess(); }, 600));
  uint64_t at = s.now();
  s.h.frame();
  EXPECT_EQ(s.loopingEffects(), 0) << "the pour sound stops at the top";
  EXPECT_FALSE(s.oil->activeSelf());
  EXPECT_FLOAT_EQ(s.full->alpha(), 1.f);
  EXPECT_EQ(s.sounds("snd_wumi_excited"), 1u);
  EXPECT_EQ(s.scene->pourState(), "3") << "the name stays";
  s.h.up();
  // Just short of the 3 s mark no card may exist; the following 0.2 s step crosses it.
  s.h.seconds(2.9);
  EXPECT_EQ(s.cards(), 0u);
  s.h.seconds(0.2);
  EXPECT_EQ(s.cards(), 1u);
  ASSERT_TRUE(s.h.runUntil([&] { return s.endFrame != 0; }, 600));
  // Three seconds to the card and three more to the end make 360 frames from the success.
  EXPECT_NEAR(static_cast<double>(s.endFrame - at), 6.0 * 60, 2.0);
  EXPECT_EQ(s.cards(), 1u);
  EXPECT_EQ(s.sounds("snd_concrete"), 1u);
}

}  // namespace
