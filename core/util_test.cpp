/*
 * Exercises Util inside a harness world: how it is created or adopted, pausing, the pack check,
 * paths, resources and shader changes. The tests write preferences and pack files through the
 * world's services, then compare Util's answers with them. Order matters in several places,
 * because init() reads the preferences at the first getInstance(), and because many answers depend
 * on gameSubject and gameName as they stand at the call.
 */
#include "core/util.h"

#include <gtest/gtest.h>

#include "core/sound_manager.h"
#include "engine/files/data_folder.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/harness.h"

namespace {

class UtilTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so each one starts with its own harness.
  engine::testing::Harness h;
};

TEST_F(UtilTest, FirstUseMakesAKeptObjectWithItsStateFromThePreferences) {
  auto& prefs = h.world().service<engine::Prefs>();
  // Must be set before the first getInstance(), which runs init() and reads them.
  prefs.set("isSoundEnabled", 0);
  prefs.set("autoplay_Repair", 1);
  prefs.set("autoplay_Color", 2);  // only 1 means on
  Util& util = Util::getInstance();
  EXPECT_EQ(util.object().name(), "Util");
  EXPECT_TRUE(h.world().isKept(&util.object()));
  EXPECT_FALSE(util.isSoundEnabled);
  // Slot 2 is Repair. The 2 stored for Color leaves its slot off, as do the missing entries of the
  // others.
  EXPECT_EQ(util.autoPlayList, (std::vector<bool>{false, false, true, false, false, false}));
  EXPECT_EQ(util.gameName, "RescueBrake");
  ASSERT_TRUE(util._gameTempParentObj);
  EXPECT_EQ(util._gameTempParentObj->name(), "Temp");
  EXPECT_FALSE(util._gameTempParentObj->activeSelf());
  EXPECT_EQ(util._gameTempParentObj->parent(), &util.object());

  // Differs from the default "RescueBrake", so a Util made anew after the scene change would show.
  util.gameName = "RepairKolt";
  h.world().registerScene("Next", [](engine::World& w) { w.createObject("Other"); });
  h.world().loadScene("Next");
  h.frame();
  EXPECT_EQ(&Util::getInstance(), &util);
  EXPECT_EQ(Util::getInstance().gameName, "RepairKolt");
}

TEST_F(UtilTest, AnAdoptedUtilIsInitialisedOnceAndKeepsWhatTheSceneSet) {
  // Placed before the first getInstance(), so that the lookup finds it and makes no object of its
  // own.
  auto* placed = h.world().createObject("SceneUtil")->addComponent<Util>();
  placed->isDirectPlay = true;
  placed->gameName = "ColorPink";
  Util& util = Util::getInstance();
  EXPECT_EQ(&util, placed);
  EXPECT_TRUE(util.isDirectPlay);
  EXPECT_EQ(util.gameName, "ColorPink");
  EXPECT_EQ(util.autoPlayList.size(), 6u) << "what was missing is made";
  // An adopted Util stays an ordinary object of its scene; only one made by getInstance() is kept
  // across loads.
  EXPECT_FALSE(h.world().isKept(&util.object()));
  auto* temp = util._gameTempParentObj.get();
  // Dropping the reference forces a second lookup, which must find the same component without
  // building its parts again.
  Util::instance.reset();
  EXPECT_EQ(&Util::getInstance(), placed);
  EXPECT_EQ(util._gameTempParentObj.get(), temp) << "initialised once";
  // The single child is the holder "Temp"; a second one would raise the count to 2.
  EXPECT_EQ(util.object().childCount(), 1u);
}

TEST_F(UtilTest, PauseAndResumeTheWholeGame) {
  Util& util = Util::getInstance();
  SoundManager& sound = SoundManager::getInstance();
  auto clip = engine::AudioClip::fromSamples("loop", 8000, 1, std::vector<int16_t>(8000));
  int id = sound.playEffect(clip, 0.f, true);
  auto& time = h.world().time();
  // Not 1, so that restoring the saved scale can be told from merely resetting it.
  time.setTimeScale(0.7f);  // the game's own pace

  util.pauseAll();
  // The first call saves 0.7. The second finds isPause set and saves nothing; otherwise the resume
  // would bring back 0.
  util.pauseAll();
  EXPECT_EQ(time.timeScale(), 0.f);
  EXPECT_TRUE(util.isPause);
  // The pause of an effect shows in the name of its sound object, which gains a prefix before the
  // id.
  EXPECT_EQ(sound._audioObjList.front()->name(), "[pause]" + std::to_string(id));
  util.resumeAll(false);
  EXPECT_FLOAT_EQ(time.timeScale(), 0.7f) << "resuming gives the game its own pace back";
  EXPECT_FALSE(util.isPause);
  EXPECT_EQ(sound._audioObjList.front()->name(), std::to_string(id));

  util.pauseAll();
  util.resumeAll(true);  // leaving for the menu
  EXPECT_EQ(time.timeScale(), 1.f);
  // Ending resets the time scale alone: the flag and the paused effect stay as they were.
  EXPECT_TRUE(util.isPause);
  EXPECT_EQ(sound._audioObjList.front()->name(), "[pause]" + std::to_string(id));
}

TEST_F(UtilTest, NextGameAndPresenceFollowTheDataFolder) {
  Util& util = Util::getInstance();
  auto& folder = h.world().service<engine::DataFolder>();
  util.gameSubject = 2;
  // Written in lower case, while the questions below use the catalogue's mixed case.
  for (const char* name : {"repairrumo", "repairvelta", "repair_common"})
    ASSERT_TRUE(folder.writeAll(name, "pack"));

  // The current game needs no pack itself; only the candidates for the next one are checked.
  util.gameName = "RepairTidra";
  EXPECT_EQ(util.getNextGameName(), "RepairRumo") << "wraps around";
  util.gameName = "RepairRumo";
  EXPECT_EQ(util.getNextGameName(), "RepairVelta");
  util.gameName = "JobBus";
  EXPECT_EQ(util.getNextGameName(), "") << "not a game of the current category";

  ASSERT_TRUE(folder.remove("repair_common"));
  EXPECT_TRUE(util.isDownEnabled("RepairVelta", false)) << "its shared pack is missing";
  util.gameName = "RepairRumo";
  // With the shared pack gone no game of the category is ready, and the search comes back to the
  // current one.
  EXPECT_EQ(util.getNextGameName(), "RepairRumo") << "none other is ready";

  struct Row {
    int subject;
    const char* name;
    bool isCommon;
    bool expected;
  };
  ASSERT_TRUE(folder.writeAll("jobbus", "pack"));
  ASSERT_TRUE(folder.writeAll("colorred", "pack"));
  // Category 1 has no shared pack, so the file of JobBus is enough. ColorRed has its file but
  // lacks color_common, so it needs a download unless isCommon skips that step.
  const Row rows[] = {
      {1, "", false, false},        {1, "JobBus", false, false},  {1, "JobPolice", false, true},
      {5, "ColorRed", false, true}, {5, "ColorRed", true, false}, {5, "color_common", true, true},
  };
  for (const auto& r : rows) {
    // Set for each row, because the shared pack is taken from the current category and not from
    // the name.
    util.gameSubject = r.subject;
    EXPECT_EQ(util.isDownEnabled(r.name, r.isCommon), r.expected) << r.name;
  }
  util.gameSubject = 1;
  util.setVersion("JobBus", 3);
  EXPECT_TRUE(util.isDownEnabled("JobBus", false)) << "the stored version 0 is older";
  h.world().service<engine::Prefs>().set("version_JobBus", 3);
  // Stored 3 is no longer below known 3, so the check moves on to the file, which exists.
  EXPECT_FALSE(util.isDownEnabled("JobBus", false));
  EXPECT_EQ(util.getVersion("JobBus"), 3);
  EXPECT_EQ(util.getVersion("JobCleanCar"), -1);
  // JobPolice has no file and needed a download above; direct play overrides that.
  util.isDirectPlay = true;
  EXPECT_FALSE(util.isDownEnabled("JobPolice", false));
}

TEST_F(UtilTest, ScreenScaleAndPathsOfTheCurrentGame) {
  Util& util = Util::getInstance();
  auto& input = h.world().service<engine::Input>();
  // The same proportions as the design, 1024 x 614, so 614 * 2048 / 1228 / 1024 is 1.
  input.setScreenSize(2048, 1228);
  EXPECT_NEAR(util.getScreenScale().x, 1.f, 1e-3f);
  // A narrower screen: 614 * 1024 / 768 = 818.67, and 818.67 / 1024 is about 0.7995.
  input.setScreenSize(1024, 768);
  EXPECT_NEAR(util.getScreenScale().x, 0.7995f, 1e-3f);
  util.gameSubject = 0;
  util.gameName = "RescueCliff";
  EXPECT_EQ(util.getResourcePath(), "Game/Rescue/RescueCliff/Prefabs/");
  EXPECT_EQ(util.getAssetName(), "GameRescueCliff");
  EXPECT_EQ(util.getNameBGM(true), "Sound/Bgm/bgm_chase");
  // Only the name changes and the category stays 0: the music follows the game's name.
  util.gameName = "HabitSleep";
  EXPECT_EQ(util.getNameBGM(false), "Sound/Bgm/bgm_candy");
  EXPECT_TRUE(util.isKorean());
}

}  // namespace

#include "engine/content/content.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"

namespace {

TEST_F(UtilTest, TheResourcesHoldEveryPathTheCoreAndItsUsersLoad) {
  auto& content = h.world().service<engine::Content>();
  // The first four are the templates that init() loads.
  for (const char* path :
       {"default/blind", "Main/Prefabs/Loading", "default/Prefabs/Alert", "default/Prefabs/Popup",
        "default/Prefabs/ParentGate", "default/Prefabs/bling", "default/Prefabs/twinkle",
        "default/Prefabs/progress", "default/Prefabs/Effect"})
    EXPECT_TRUE(content.loadTemplate(path)) << path;
  for (const char* path : {"default/layer", "Faces/face-1_0", "Faces/face-1_4"})
    EXPECT_TRUE(content.load<engine::Sprite>(path)) << path;
  for (const char* path : {"Materials/stencil_darw_in_mask2", "Materials/stencil_mask2"})
    EXPECT_TRUE(content.load<engine::Material>(path)) << path;
  std::vector<std::string> clips{"Sound/btn_1",        "Sound/btn_2",     "Sound/card_default",
                                 "Sound/twinkle_1",    "Sound/twinkle_2", "Sound/snd_jump",
                                 "Sound/bgm/bgm_main", "Splash/snd_logo"};
  for (int s = 0; s < 6; ++s)
    for (int i = 0; i < Util::getInstance().getGameCnt(s); ++i)
      for (bool opening : {true, false}) {
        // getNameBGM() reads gameName, so it must be set before each question.
        Util::getInstance().gameName = Util::getInstance().getGameName(s, i);
        clips.push_back(Util::getInstance().getNameBGM(opening));
      }
  for (const auto& path : clips) EXPECT_TRUE(content.load<engine::AudioClip>(path)) << path;
  EXPECT_FALSE(content.load<engine::AudioClip>("Sound/Bgm/bgm_main")) << "case matters";
  // Compares pointers: loading the path again gives the very sprite that init() stored.
  EXPECT_EQ(content.load<engine::Sprite>("default/layer"), Util::getInstance().layerSprite);
}

TEST_F(UtilTest, MaterialFixesReachEveryRendererWithAShadedMaterial) {
  Util& util = Util::getInstance();
  auto* root = h.world().createObject("root");
  auto* hidden = h.world().createObject("hidden", root, false);
  auto material = [](const char* name, std::string_view shader) {
    return std::make_shared<engine::Material>(name, engine::Shader::find(shader));
  };
  auto plain = material("spine", engine::Shader::kSkeletonPlain);
  auto sprite = material("sprite", engine::Shader::kSpriteDefault);
  // A skeleton shader on a sprite renderer: the change goes by the material's shader, not by the
  // kind of renderer.
  root->addComponent<engine::SpriteRenderer>()->material = plain;
  hidden->addComponent<engine::SpriteRenderer>()->material = sprite;
  auto* bare = h.world().createObject("bare", root)->addComponent<engine::SpriteRenderer>();

  util.ReAssignShader(root);
  EXPECT_EQ(plain->shader()->name(), engine::Shader::kSkeletonGhost);
  EXPECT_EQ(sprite->shader()->name(), engine::Shader::kSpriteDefault);
  // Only the material changed from plain to ghost is logged; the sprite one gets its shader back
  // silently.
  EXPECT_EQ(h.trace().count("log", {{"text", "ReAssignShader spine"}}), 1u);
  util.SetSpineSkeleton(root);
  EXPECT_EQ(plain->shader()->name(), engine::Shader::kSkeletonPlain);
  // Unlike ReAssignShader(), this replaces whatever shader the material had.
  EXPECT_EQ(sprite->shader()->name(), engine::Shader::kSkeletonPlain) << "inactive ones too";
  util.SpriteShader(root);
  EXPECT_EQ(plain->shader()->name(), engine::Shader::kSpriteDefault);
  EXPECT_FALSE(bare->material) << "a renderer without a material is skipped";
}

}  // namespace
