/*
 * Checks when a source ends and what it sends to its backend, on worlds stepped by hand. A
 * RecordingBackend is moved into each world's AudioSystem while the test keeps a raw pointer to
 * it, so the calls can be read back after some frames. The numbers rest on a frame of 1/60 s: a 1
 * s clip takes 60 frames. The last test leaves sources out and drives SdlAudioBackend directly.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "engine/audio/audio_system.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Counts what reaches the backend: which voices started, from where, and which stopped.
class RecordingBackend : public AudioBackend {
 public:
  struct Play {
    std::string clip;
    double offset;
    bool loop;
    float volume;
  };
  std::vector<Play> plays;
  std::vector<int> stopped;
  std::map<int, float> volumes;
  int play(const std::shared_ptr<AudioClip>& clip, double offset, bool loop,
           float volume) override {
    plays.push_back({clip->name(), offset, loop, volume});
    // The size after the push is the voice number: the first start is voice 1, and 0, which the
    // mixer backend returns for an unheard sound, never occurs.
    return static_cast<int>(plays.size());
  }
  void setVolume(int voice, float volume) override { volumes[voice] = volume; }
  void pause(int) override {}
  void resume(int) override {}
  void stop(int voice) override { stopped.push_back(voice); }
  const char* name() const override { return "recording"; }
};

// Constant samples at 8000 Hz mono, since only the length matters to these tests: 0.1 s is 800
// samples.
std::shared_ptr<AudioClip> clipOf(const char* name, double seconds) {
  return AudioClip::fromSamples(name, 8000, 1,
                                std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 100));
}

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    auto owned = std::make_unique<RecordingBackend>();
    // Taken before the move: afterwards the world owns the backend, and this pointer is valid only
    // while the world keeps it.
    backend = owned.get();
    world.service<AudioSystem>().setBackend(std::move(owned));
    source = world.createObject("snd")->addComponent<AudioSource>();
    source->setClip(clipOf("narr", 1.0));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
  World world;
  RecordingBackend* backend = nullptr;
  AudioSource* source = nullptr;
};

// actions[n] run after n frames.
TEST_F(AudioSourceTest, TimingOnTheUnscaledClock) {
  using Act = std::function<void(AudioSource&, World&)>;
  struct Case {
    const char* what;
    // Keyed by the frames already run; the map's order makes begin() the first action.
    std::map<int, Act> actions;
    // Frames run when the source is first seen neither playing nor paused, 0 if that does not
    // happen within the limit.
    int endsAfter;
    size_t backendPlays;
  };
  auto play = [](AudioSource& s, World&) { s.play(); };
  // Delay 0.5 s and a 1 s clip give 30 + 60 = 90 frames. Paused from 30 to 90, the clip has 30
  // frames left and ends at 120. A 0.25 s delay is 15 frames: 5 pass, the pause holds until 35,
  // the other 10 end at 45 and the clip at 105.
  const Case cases[] = {
      {"a 1 s clip ends after 60 frames", {{0, play}}, 60, 1},
      {"started after 10 frames", {{10, play}}, 70, 1},
      {"delay 0.5 s counts as playing",
       {{0, [](AudioSource& s, World&) { s.playDelayed(0.5f); }}},
       90,
       1},
      {"stopped during the delay is never heard",
       {{0, [](AudioSource& s, World&) { s.playDelayed(0.5f); }},
        {20, [](AudioSource& s, World&) { s.stop(); }}},
       20,
       0},
      {"start time 0.5 s",
       {{0,
         [](AudioSource& s, World&) {
           s.setTime(0.5f);
           s.play();
         }}},
       30,
       1},
      {"paused for 60 frames",
       {{0, play},
        {30, [](AudioSource& s, World&) { s.pause(); }},
        {90, [](AudioSource& s, World&) { s.unpause(); }}},
       120,
       1},
      {"pause freezes the delay too",
       {{0, [](AudioSource& s, World&) { s.playDelayed(0.25f); }},
        {5, [](AudioSource& s, World&) { s.pause(); }},
        {35, [](AudioSource& s, World&) { s.unpause(); }}},
       105,
       1},
      {"time scale 0 does not pause sound",
       {{0,
         [](AudioSource& s, World& w) {
           w.time().setTimeScale(0.f);
           s.play();
         }}},
       60,
       1},
      {"looping never ends",
       {{0,
         [](AudioSource& s, World&) {
           s.setLoop(true);
           s.play();
         }}},
       0,
       1},
      {"loop switched off ends at the next boundary",
       {{0,
         [](AudioSource& s, World&) {
           // At frame 90 the second pass is half done; with the loop off it still runs to its end
           // at 120.
           s.setLoop(true);
           s.play();
         }},
        {90, [](AudioSource& s, World&) { s.setLoop(false); }}},
       120,
       1},
      {"play again restarts", {{0, play}, {40, play}}, 100, 2},
  };
  for (const auto& c : cases) {
    World w;
    auto owned = std::make_unique<RecordingBackend>();
    auto* rec = owned.get();
    w.service<AudioSystem>().setBackend(std::move(owned));
    auto* s = w.createObject("snd")->addComponent<AudioSource>();
    s->setClip(clipOf("narr", 1.0));
    // Frames run until the source no longer plays (0: still playing after `limit`).
    int endedAfter = 0;
    const int limit = 300;
    for (int n = 0; n <= limit; ++n) {
      if (auto it = c.actions.find(n); it != c.actions.end()) it->second(*s, w);
      // Before the first action the source is idle, which must not count as an end; a paused
      // source is not playing either, so it is excluded as well.
      if (n >= c.actions.begin()->first && !s->isPlaying() && !s->isPaused()) {
        endedAfter = n;
        break;
      }
      w.frame();
    }
    EXPECT_EQ(endedAfter, c.endsAfter) << c.what;
    EXPECT_EQ(rec->plays.size(), c.backendPlays) << c.what;
  }
}

TEST_F(AudioSourceTest, TraceAndBackendSeeEveryStartAndStop) {
  source->setVolume(0.8f);
  source->playDelayed(0.5f);
  const int first = source->playId();
  EXPECT_GT(first, 0);
  frames(10);
  source->stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(backend->plays.empty()) << "stopped during its delay";
  EXPECT_EQ(world.trace().count("sound", {{"clip", "narr"},
                                          {"id", first},
                                          {"delay", 0.5f},
                                          {"loop", false},
                                          {"volume", 0.8f},
                                          {"start", 0.f}}),
            1u);
  EXPECT_EQ(world.trace().count("sound_stop", {{"id", first}}), 1u);

  source->setLoop(true);
  source->play();
  const int second = source->playId();
  EXPECT_NE(second, first);
  ASSERT_EQ(backend->plays.size(), 1u) << "no delay: heard at once";
  source->setVolume(0.f);
  EXPECT_EQ(backend->volumes[1], 0.f) << "volume applies at once";
  source->pause();
  frames(5);
  source->unpause();
  EXPECT_EQ(world.trace().count("sound_pause", {{"id", second}}), 1u);
  EXPECT_EQ(world.trace().count("sound_resume", {{"id", second}}), 1u);

  // A one-shot plays beside the main clip and ends by itself, untraced as a stop.
  source->playOneShot(clipOf("btn_1", 0.1), 0.5f);
  EXPECT_EQ(backend->plays.back().clip, "btn_1");
  EXPECT_FLOAT_EQ(backend->plays.back().volume, 0.f);
  // 0.1 s is 6 frames; the seventh leaves room for rounding.
  frames(7);
  // The play stopped during its delay never got a voice, so the main clip is voice 1 and the
  // one-shot voice 2.
  EXPECT_EQ(backend->stopped, std::vector<int>{2});
  EXPECT_EQ(world.trace().count("sound_stop"), 1u);

  // Destroying the object stops what it plays.
  world.destroy(&source->object());
  EXPECT_EQ(backend->stopped, (std::vector<int>{2, 1}));
  EXPECT_EQ(world.trace().count("sound_stop", {{"id", second}}), 1u);
  // The system drops sources only in its step, so the destroyed one is still listed; one more
  // frame has to run over it.
  world.frame();
}

TEST_F(AudioSourceTest, WithoutAClipNothingPlays) {
  source->setClip(nullptr);
  source->play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(world.trace().count("sound"), 0u);
}

TEST_F(AudioSourceTest, LoopStartedMidClipStartsOverFromTheTop) {
  source->setLoop(true);
  source->setTime(0.75f);
  source->play();
  frames(15);  // 0.25 s: the first boundary
  // A mixer loop repeats the chunk it was given, and one cut at 0.75 s would repeat only the last
  // quarter second. So the source starts a second voice from 0 at the first boundary.
  ASSERT_EQ(backend->plays.size(), 2u);
  EXPECT_DOUBLE_EQ(backend->plays[0].offset, 0.75);
  EXPECT_DOUBLE_EQ(backend->plays[1].offset, 0.0);
  EXPECT_TRUE(backend->plays[1].loop);
  EXPECT_NEAR(source->time(), 0.f, 1e-5f);
  frames(60);
  EXPECT_EQ(backend->plays.size(), 2u) << "the mixer loops it from now on";
  EXPECT_TRUE(source->isPlaying());
}

// The mixer on SDL's dummy device: channels really start, pause and stop.
TEST(SdlAudioBackend, PlaysOnTheMixer) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto mixer = SdlAudioBackend::open();
  ASSERT_TRUE(mixer);
  auto clip = clipOf("bgm_main", 1.0);
  int voice = mixer->play(clip, 0.0, true, 0.7f);
  ASSERT_GT(voice, 0);
  EXPECT_EQ(mixer->playingChannels(), 1);
  int late = mixer->play(clip, 0.5, false, 1.f);
  EXPECT_GT(late, 0);
  EXPECT_EQ(mixer->play(clip, 2.0, false, 1.f), 0) << "past the end";
  mixer->pause(voice);
  mixer->resume(voice);
  mixer->setVolume(voice, 0.2f);
  mixer->stop(voice);
  mixer->stop(late);
  mixer->stop(12345);
  EXPECT_EQ(mixer->playingChannels(), 0);
  std::vector<int> voices;
  // These voices loop, so no channel frees itself meanwhile: 67 starts on 64 channels leave 3 with
  // voice 0.
  for (int i = 0; i < SdlAudioBackend::kChannels + 3; ++i)
    voices.push_back(mixer->play(clip, 0, true, 1));
  EXPECT_EQ(std::count(voices.begin(), voices.end(), 0), 3) << "beyond the channels: unheard";
}

}  // namespace
}  // namespace engine
