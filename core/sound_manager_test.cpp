/*
 * Runs the sound service in a test harness that advances frames, and checks ids, clean-up,
 * pausing, the sound switch and the music's fade. The tests set and read the service's public
 * fields directly, such as the id counter _sndId. MusicTest extends the effects fixture with
 * access to the current track and sampling of its volume. Many expected values rest on time: six
 * frames make the 0.1 s of one fade step.
 */
#include "core/sound_manager.h"

#include <gtest/gtest.h>

#include "core/util.h"
#include "engine/testing/harness.h"

namespace {

// The samples are all zero, so the clip is silent but has a real length: 0.5 s gives 8000 * 0.5 =
// 4000 samples.
std::shared_ptr<engine::AudioClip> tone(const char* name, float seconds) {
  int rate = 8000;
  return engine::AudioClip::fromSamples(name, rate, 1,
                                        std::vector<int16_t>(static_cast<size_t>(rate * seconds)));
}

class SoundManagerTest : public ::testing::Test {
 protected:
  // Members are built in the order they stand, so the harness must come before the two services
  // fetched below.
  engine::testing::Harness h;
  SoundManager& sound = SoundManager::getInstance();
  Util& util = Util::getInstance();
  std::shared_ptr<engine::AudioClip> beep = tone("beep", 0.5f);

  // Effects are children of the service's object, named by their id in decimal. A paused one is
  // named "[pause]" plus the id, so the bare id does not match it.
  engine::SceneObject* effect(const std::string& name) { return sound.object().findChild(name); }
  std::vector<std::string> effectNames() {
    std::vector<std::string> names;
    for (const auto& ref : sound._audioObjList)
      if (ref) names.push_back(ref->name());
    return names;
  }
};

TEST_F(SoundManagerTest, IsOnePersistentObjectThatMadeUtilFirst) {
  EXPECT_EQ(&SoundManager::getInstance(), &sound);
  EXPECT_EQ(sound.object().name(), "SoundManager");
  EXPECT_TRUE(h.world().isKept(&sound.object()));
  EXPECT_TRUE(Util::hasInstance());
  EXPECT_EQ(SoundManager::volume, 1.f);
}

TEST_F(SoundManagerTest, IdsCountUpWrapToOneAndSkipIdsStillHeld) {
  struct Row {
    const char* name;
    int startAt;
    std::vector<int> held;  // looping effects playing under these ids before the run
    std::vector<int> expected;
  };
  const Row rows[] = {
      {"from the start", 0, {}, {0, 1, 2}},
      {"the 1025th is 1024, the 1026th 1", 1024, {}, {1024, 1, 2}},
      {"held ids are passed over after the wrap", 1025, {1, 2, 4}, {3, 5, 6}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The rows share one service: ids 1 and 2 from the first row must be free again before the
    // second expects them.
    sound.stopAllEffect();
    for (int id : r.held) {
      // With the counter on the wanted id, the next effect takes it, and looping keeps it from
      // finishing and giving the id back.
      SoundManager::_sndId = id;
      ASSERT_EQ(sound.playEffect(beep, 0.f, true), id);
    }
    // In the last row the counter stands past 1024 and wraps to 1. Ids 1 and 2 are held, so 3 is
    // taken; then 4 is held, so 5 and 6 follow.
    SoundManager::_sndId = r.startAt;
    std::vector<int> got;
    for (size_t i = 0; i < r.expected.size(); ++i) got.push_back(sound.playEffect(beep));
    EXPECT_EQ(got, r.expected);
  }
  // A paused effect holds its id too.
  sound.stopAllEffect();
  SoundManager::_sndId = 7;
  sound.playEffect(beep, 0.f, true);
  sound.pauseAllEffect();
  // The counter goes back to 7 while the effect is named "[pause]7"; the answer 8 shows that the
  // paused name counts as held.
  SoundManager::_sndId = 7;
  EXPECT_EQ(sound.playEffect(beep), 8);
}

TEST_F(SoundManagerTest, SoundOffPlaysNothingAndUsesNoId) {
  util.isSoundEnabled = false;
  EXPECT_EQ(sound.playEffect(beep), -1);
  EXPECT_TRUE(sound._audioObjList.empty());
  sound.stopEffect(-1);
  util.isSoundEnabled = true;
  EXPECT_EQ(sound.playEffect(beep), 0);
}

TEST_F(SoundManagerTest, FinishedEffectsGoByThemselvesButNotWhilePausedOrLooping) {
  int once = sound.playEffect(beep);  // 0.5 s
  int looping = sound.playEffect(beep, 0.f, true);
  // A missing clip still takes an id but plays nothing, which is why the trace below counts two
  // sounds for three calls.
  int missing =
      sound.playEffect(std::shared_ptr<engine::AudioClip>());  // an id, and gone next frame
  EXPECT_EQ(missing, 2);
  h.frame();
  EXPECT_EQ(effectNames(), (std::vector<std::string>{"0", "1"}));
  util.isPause = true;
  // One second is twice the clip's length, so effect 0 has ended and only the pause keeps it
  // listed.
  h.seconds(1.0);
  EXPECT_EQ(effectNames().size(), 2u) << "no clean-up while the game is paused";
  util.isPause = false;
  h.frame();
  EXPECT_EQ(effectNames(), (std::vector<std::string>{std::to_string(looping)}));
  EXPECT_EQ(h.trace().count("sound", {{"clip", "beep"}}), 2u);
  (void)once;
}

TEST_F(SoundManagerTest, StopFindsWaitingEffectsButNotPausedOnes) {
  int delayed = sound.playEffect(beep, 2.f);
  h.frame();
  sound.stopEffect(delayed);
  h.frame();
  EXPECT_EQ(effect(std::to_string(delayed)), nullptr) << "stopped during its delay: never heard";

  int looping = sound.playEffect(beep, 0.f, true);
  sound.pauseAllEffect();
  sound.pauseAllEffect();  // a second pause changes nothing
  EXPECT_EQ(effectNames(), (std::vector<std::string>{"[pause]" + std::to_string(looping)}));
  sound.stopEffect(looping);
  EXPECT_EQ(effectNames().size(), 1u) << "a paused effect is not found by its id";
  sound.resumeAllEffect();
  EXPECT_EQ(effectNames(), (std::vector<std::string>{std::to_string(looping)}));
  sound.stopEffect(looping);
  EXPECT_TRUE(effectNames().empty());
}

TEST_F(SoundManagerTest, TheSwitchReachesRunningEffectsOnTheNextUnpausedFrame) {
  // The start volume 0.6 differs from both switch values, 0 and 1, so each check shows whether the
  // switch has reached the source. It is not restored when sound comes back.
  int looping = sound.playEffect(beep, 0.f, true, 0.6f);
  auto* source = effect(std::to_string(looping))->getComponent<engine::AudioSource>();
  util.setSoundEnabled(false);
  EXPECT_EQ(sound.playEffect(beep), -1);
  util.isPause = true;
  h.frame();
  EXPECT_FLOAT_EQ(source->volume(), 0.6f);
  util.isPause = false;
  h.frame();
  EXPECT_FLOAT_EQ(source->volume(), 0.f);
  util.setSoundEnabled(true);
  h.frame();
  EXPECT_FLOAT_EQ(source->volume(), 1.f) << "sound on: every effect at 1";
}

}  // namespace

namespace {

class MusicTest : public SoundManagerTest {
 protected:
  // Looked up anew on each call, because a new track or the end of a fade replaces or clears the
  // object.
  engine::AudioSource* music() {
    engine::SceneObject* o = sound._backgroundObj.get();
    return o ? o->getComponent<engine::AudioSource>() : nullptr;
  }
  // The music's volume at each 0.1 s from now, until it is gone.
  std::vector<float> fadeSteps() {
    std::vector<float> seen;
    // The first sample is taken before any frame runs, so a step made inside the fade call is
    // seen. The limit of 20 samples, 2 s, ends the loop if the music stays.
    for (int i = 0; i < 20 && music(); ++i) {
      seen.push_back(music()->volume());
      h.frames(6);
    }
    return seen;
  }
};

TEST_F(MusicTest, OneTrackAtSeventyPercentAndTheSameClipKeepsPlaying) {
  sound.playBackground("Sound/bgm/bgm_main");
  ASSERT_TRUE(music());
  EXPECT_EQ(sound._backgroundObj->name(), "background");
  EXPECT_FLOAT_EQ(music()->volume(), 0.7f);
  EXPECT_TRUE(music()->loop());
  engine::SceneObject* first = sound._backgroundObj.get();
  // A volume changed by hand marks the track: a restart would put it back to 0.7.
  music()->setVolume(0.4f);
  sound.playBackground("Sound/bgm/bgm_main");
  EXPECT_EQ(sound._backgroundObj.get(), first);
  EXPECT_FLOAT_EQ(music()->volume(), 0.4f) << "the same clip keeps its track and volume";
  sound.playBackground("Sound/no_such_track");
  EXPECT_EQ(sound._backgroundObj.get(), first) << "a path without a clip leaves the music";
  sound.playBackground("Sound/Bgm/bgm_intro");
  EXPECT_NE(sound._backgroundObj.get(), first);
  EXPECT_EQ(h.trace().count("bgm", {{"clip", "bgm_intro"}}), 1u);
  EXPECT_EQ(h.trace().count("bgm_stop", {{"clip", "bgm_main"}}), 1u);
  util.isSoundEnabled = false;
  sound.playBackground("Sound/Bgm/bgm_end");
  EXPECT_FLOAT_EQ(music()->volume(), 0.f) << "a new track is silent while sound is off";
}

TEST_F(MusicTest, FadesOutInStepsOfATenthAndStandsStillWhilePaused) {
  sound.playBackground("Sound/Bgm/bgm_intro");
  sound.reduceBackGround();
  // The first step from 0.7 happens inside the call, so the samples begin at 0.6. The track is
  // still there at 0 and goes by the next sample, which makes seven. Repeated float subtraction is
  // inexact, hence the tolerance below.
  std::vector<float> expected{0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.f};
  auto steps = fadeSteps();
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], expected[i], 1e-5f) << i;
  EXPECT_FALSE(sound._backgroundObj);

  sound.playBackground("Sound/Bgm/bgm_intro");
  sound.reduceBackGround();
  h.frames(6);
  h.world().time().setTimeScale(0.f);
  h.seconds(2.0);
  EXPECT_NEAR(music()->volume(), 0.5f, 1e-5f) << "game time stands still";
  h.world().time().setTimeScale(1.f);
  h.seconds(1.0);
  EXPECT_FALSE(sound._backgroundObj);

  sound.reduceBackGround();  // without music: nothing
  sound.playBackground("Sound/Bgm/bgm_intro");
  music()->setVolume(0.f);
  sound.reduceBackGround();
  EXPECT_FALSE(sound._backgroundObj) << "music at 0 goes at once";
}

TEST_F(MusicTest, AFadeEndsWithItsTrackAndTheSameClipAskedAgainStopsIt) {
  sound.playBackground("Sound/Bgm/bgm_intro");
  sound.reduceBackGround();
  h.frames(6);
  sound.reduceBackGround();  // a second fade from the volume of now: both step one track
  h.frames(6);
  // The switch comes while both fades are running; a fade that followed the current music, and not
  // its own track, would lower the new one.
  sound.playBackground("Sound/Bgm/bgm_play");  // replaces the track the fades were stepping
  engine::AudioSource* next = music();
  h.seconds(1.0);
  ASSERT_EQ(music(), next);
  EXPECT_FLOAT_EQ(next->volume(), 0.7f) << "no fade of the old track reaches the new one";

  sound.reduceBackGround();
  // Thirteen frames hold two steps after the immediate one, so the volume is near 0.4. Asking for
  // the same clip now restores 0.7, whereas a volume set by hand with no fade running is left
  // alone.
  h.frames(13);
  sound.playBackground("Sound/Bgm/bgm_play");
  EXPECT_FLOAT_EQ(music()->volume(), 0.7f) << "asked again while fading: the fade stops";
  h.seconds(1.0);
  ASSERT_EQ(music(), next);
  EXPECT_FLOAT_EQ(next->volume(), 0.7f);
}

TEST_F(MusicTest, PauseAndResumeKeepTheName) {
  sound.playBackground("Sound/Bgm/bgm_intro");
  sound.pauseBackground();
  // The second pause must not stack the prefix, or one resume would not bring the plain name back.
  sound.pauseBackground();
  EXPECT_EQ(sound._backgroundObj->name(), "[pause]background");
  EXPECT_TRUE(music()->isPaused());
  sound.resumeBackground();
  EXPECT_EQ(sound._backgroundObj->name(), "background");
  EXPECT_FALSE(music()->isPaused());
  sound.stopBackground();
  EXPECT_FALSE(sound._backgroundObj);
}

}  // namespace
