#pragma once
// A child who plays the reusable steps of a repair game headless, reading where to press from
// each step's own content: holds the scanner, taps the bolts, soaps and rinses, sprays each
// spot, turns each nut with the wrench, changes the tyres, rubs the scratch board, places the
// stickers, holds the scan button and lets the run roll to its finish. Each play answers
// whether the step has raised its end. The games' own scenes are played by their tests; the
// child plays a game twice and checks on the trace what every repair game's plays leave and
// what a table of the game's own (its cards, its music, its sounds) holds.

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/tween/tweens.h"
#include "games/repair/repair_drill.h"
#include "games/repair/repair_game_test_scene.h"
#include "games/repair/repair_run.h"
#include "games/repair/repair_scan_1.h"
#include "games/repair/repair_scan_2.h"
#include "games/repair/repair_shower.h"
#include "games/repair/repair_sketch.h"
#include "games/repair/repair_spray.h"
#include "games/repair/repair_tire.h"
#include "games/repair/repair_wrench.h"
#include "menus/sketch_game.h"
#include "menus/sticker_game.h"

class RepairGamePlayer {
 public:
  static constexpr engine::Vec2 kScannerPoint{713.f, 250.f};  // the first scan's press area
  static constexpr int kRunFrames = 60 * 120;                 // a run takes under a minute

  // What the playthroughs read back of a play from the trace: a reward card and the step
  // current when it came.
  struct Card {
    int index = -1;
    int slot = -1;
    int step = -1;
    uint64_t frame = 0;
    bool operator==(const Card& o) const {
      return index == o.index && slot == o.slot && step == o.step;
    }
    friend std::ostream& operator<<(std::ostream& os, const Card& c) {
      return os << "card " << c.index << " in slot " << c.slot << " at step " << c.step;
    }
  };

  // What one play left in the trace's frames and the objects it made.
  struct Play {
    std::map<uint64_t, int> startFrames;  // the frame of each step's START_GAME -> the step
    std::vector<engine::Ref<engine::SceneObject>> objects;  // each step's object as it started
    std::vector<std::string> names;                         // and its name then
    uint64_t endingFrame = 0;
    uint64_t holderGoneFrame = 0;
    int failedStep = -1;  // the step the child could not finish
  };

  // What a game's every play must leave beside what every repair game's must.
  struct Expected {
    std::string holder{};                // the Run holder's name
    std::vector<Card> cards{};           // {index, slot, step} in the order the cards come
    std::map<int, std::string> music{};  // {step, clip}: the track that step's START_GAME starts
    bool onlyStepTracks = false;         // no track before the ending's own but those
    // {clip, steps}: the step current at each time the clip sounds
    std::vector<std::pair<std::string, std::vector<int>>> soundSteps{};
    std::vector<std::pair<std::string, size_t>> soundCounts{};  // {clip, how often it sounds}
    std::vector<int> stoppedTweens{};  // tween ids none of which still runs after the play
    std::string logPrefix{};           // no log line begins so: the pack holds all the game names
    std::string endingShot{};          // the first play's picture at its ending
  };

  explicit RepairGamePlayer(RepairGameScene& scene) : s(scene), h(scene.h) {}

  // The game launched the way the menu launches it, as its own frame class; null (and a
  // failure) when the content build has not made its packs or the frame is another.
  template <class G>
  static G* launch(RepairGameScene& scene, const std::string& key) {
    if (!scene.launch(key)) {
      ADD_FAILURE() << key << ": the content build makes the packs";
      return nullptr;
    }
    G* g = scene.gameAs<G>();
    if (!g) ADD_FAILURE() << key << ": the game's frame";
    return g;
  }

  // From the opening tap to the Run holder's removal after the ending; `own` plays the game's
  // own scenes (the step is current and started). The play stops at a step that fails.
  Play playOnce(const std::function<bool(int step)>& own) {
    Play play;
    RepairGameFrame& g = *s.game();
    const size_t endings = h.trace().count("ending");
    if (!s.start()) return play;
    for (int step = 0; step <= g.table().lastStep(); ++step) {
      if (!s.untilStarted(step, 60 * 60)) {
        play.failedStep = step;
        return play;
      }
      play.startFrames[s.frameNow()] = step;
      play.objects.emplace_back(g.stepObj());
      play.names.push_back(g.stepObj() ? g.stepObj()->name() : "");
      bool done = g.table().kind(step) == RepairStepKind::Own ? own(step) : playStep();
      if (!done) {
        play.failedStep = step;
        return play;
      }
    }
    if (!h.runUntil([&] { return h.trace().count("ending") > endings; }, 60 * 10)) return play;
    play.endingFrame = s.frameNow();
    engine::Ref<engine::SceneObject> holder = g._gameObjList.back();
    if (h.runUntil([&] { return !holder.alive(); }, 60 * 5)) play.holderGoneFrame = s.frameNow();
    return play;
  }

  // The play from the opening to the ending, then the replay from the ending's button to the
  // ending again, with what every repair game's two plays must leave: each step finished, the
  // Run holder last, one ending more (on a freshly launched game: one a play in all), the holder
  // gone a second after it, no looping sound, and after the replay nothing of the first play
  // alive and the panel empty; and after each play what `expected` holds of the game. `before`
  // runs ahead of each play (0, then 1), `check` after it with the game's own checks.
  std::vector<Play> playTwice(const std::function<bool(int step)>& own, const Expected& expected,
                              const std::function<void(const Play&, int round)>& check = {},
                              const std::function<void(int round)>& before = {}) {
    RepairGameFrame& g = *s.game();
    std::vector<Play> plays;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "the first play" : "the replay");
      if (round == 1 && !s.tapWhenReady(s.host()->endingBtn)) {
        ADD_FAILURE() << "the replay button";
        return plays;
      }
      if (before) before(round);
      const size_t endings = h.trace().count("ending");
      plays.push_back(playOnce(own));
      const Play& play = plays.back();
      EXPECT_EQ(play.failedStep, -1) << "the step the child could not finish";
      if (play.failedStep != -1 || play.endingFrame == 0) {
        ADD_FAILURE() << "no ending; the log:" << logText();
        return plays;
      }
      EXPECT_EQ(play.names.back(), g.table().holderName()) << "the Run holder";
      if (!expected.holder.empty()) {
        EXPECT_EQ(play.names.back(), expected.holder) << "the Run holder";
      }
      EXPECT_EQ(h.trace().count("ending"), endings + 1);
      EXPECT_EQ(h.trace().count("ending"), static_cast<size_t>(round) + 1)
          << "one ending a play and none before the first";
      EXPECT_NEAR(static_cast<double>(play.holderGoneFrame - play.endingFrame), 60.0, 2.0)
          << "the Run holder goes a second after the ending";
      EXPECT_EQ(RepairGameScene::loopingEffects(), 0) << "no looping sound left";
      if (round == 0 && !expected.endingShot.empty()) s.shot(expected.endingShot);
      expect(play, expected);
      if (check) check(play, round);
    }
    for (const auto& old : plays[0].objects) EXPECT_FALSE(old.alive());
    EXPECT_EQ(g.panel->childCount(), 0u) << "nothing of either play is left";
    return plays;
  }

  // The step current at a frame of the play.
  static int stepAt(const Play& play, uint64_t frame) {
    auto it = play.startFrames.upper_bound(frame);
    return it == play.startFrames.begin() ? -1 : std::prev(it)->second;
  }
  // The frame of the step's START_GAME in the play; 0 when it did not start.
  static uint64_t startOf(const Play& play, int step) {
    for (const auto& [frame, started] : play.startFrames)
      if (started == step) return frame;
    return 0;
  }
  // That `later` came `seconds` after `earlier` to `slack` frames, both moments of the play
  // (a moment not seen is 0).
  static void expectAfter(uint64_t earlier, uint64_t later, double seconds, const std::string& what,
                          double slack = 2.0) {
    EXPECT_GT(earlier, 0u) << what << ": the first moment was not seen";
    EXPECT_GT(later, 0u) << what << ": the second moment was not seen";
    EXPECT_NEAR(static_cast<double>(later) - static_cast<double>(earlier), seconds * 60.0, slack)
        << what;
  }
  // The trace's events `ev` (those matching `match`) from the play's first start to its ending.
  std::vector<engine::Json> during(const Play& play, const std::string& ev,
                                   const engine::Json& match = engine::Json::object()) const {
    std::vector<engine::Json> out;
    if (play.startFrames.empty()) return out;
    for (const auto& e : h.trace().find(ev, match)) {
      uint64_t frame = e["frame"];
      if (frame >= play.startFrames.begin()->first && frame <= play.endingFrame) out.push_back(e);
    }
    return out;
  }
  // The play's reward cards in the order they came.
  std::vector<Card> cards(const Play& play) const {
    std::vector<Card> out;
    for (const auto& e : during(play, "card")) {
      uint64_t frame = e["frame"];
      out.push_back({e["index"].get<int>(), e["slot"].get<int>(), stepAt(play, frame), frame});
    }
    return out;
  }
  // The frame the play's card `index` came at; 0 when it did not come.
  uint64_t cardFrame(const Play& play, int index) const {
    for (const Card& card : cards(play))
      if (card.index == index) return card.frame;
    return 0;
  }
  // The track that each step's START_GAME started.
  std::map<int, std::string> musicByStep(const Play& play) const {
    std::map<int, std::string> music;
    for (const auto& e : during(play, "bgm")) {
      auto it = play.startFrames.find(e["frame"].get<uint64_t>());
      if (it != play.startFrames.end()) music[it->second] = e["clip"];
    }
    return music;
  }
  // The step current at each time the clip sounded in the play.
  std::vector<int> soundSteps(const Play& play, const std::string& clip) const {
    std::vector<int> steps;
    for (const auto& e : during(play, "sound", {{"clip", clip}}))
      steps.push_back(stepAt(play, e["frame"]));
    return steps;
  }

  // What `expected` holds of the game, checked on one play.
  void expect(const Play& play, const Expected& expected) const {
    EXPECT_EQ(cards(play), expected.cards) << "the cards {index, slot, step}";
    EXPECT_EQ(musicByStep(play), expected.music) << "the music {step, clip}";
    if (expected.onlyStepTracks) {
      size_t tracks = 0;
      for (const auto& e : during(play, "bgm"))
        tracks += e["frame"].get<uint64_t>() < play.endingFrame;
      EXPECT_EQ(tracks, expected.music.size())
          << "no other step changes the track before the ending's own";
    }
    for (const auto& [clip, steps] : expected.soundSteps)
      EXPECT_EQ(soundSteps(play, clip), steps) << "the steps " << clip << " sounds in";
    for (const auto& [clip, count] : expected.soundCounts)
      EXPECT_EQ(during(play, "sound", {{"clip", clip}}).size(), count) << clip;
    for (int id : expected.stoppedTweens) {
      EXPECT_FALSE(engine::isTweenRunning(id)) << "tween " << id;
    }
    if (!expected.logPrefix.empty()) {
      for (const auto& e : during(play, "log"))
        EXPECT_EQ(e["text"].get<std::string>().rfind(expected.logPrefix, 0), std::string::npos)
            << "the pack holds every child, component and clip the game names: " << e.dump();
    }
  }

  // The trace's log lines, a line each, for a play that went wrong.
  std::string logText() const {
    std::string text;
    for (const auto& e : h.trace().find("log")) text += "\n" + e.dump();
    return text;
  }

  // Plays the current step if it is a reusable step or a sticker step; true once it has ended.
  bool playStep() {
    RepairGameFrame& g = *s.game();
    switch (g.table().kind(g._step)) {
      case RepairStepKind::Scan_1:
        return holdScanner();
      case RepairStepKind::Drill:
        return drill(*as<Repair_Drill>());
      case RepairStepKind::Shower:
        return shower(*as<Repair_Shower>());
      case RepairStepKind::Spray:
        return spray(*as<Repair_Spray>());
      case RepairStepKind::Wrench:
        return wrench(*as<Repair_Wrench>());
      case RepairStepKind::Tire:
        return tire(*as<Repair_Tire>());
      case RepairStepKind::Sketch:
        return sketch(*as<Repair_Sketch>());
      case RepairStepKind::Sticker:
        return g._stickerGame && stickers(*g._stickerGame);
      case RepairStepKind::Scan_2:
        return scan2(*as<Repair_Scan_2>());
      case RepairStepKind::Run: {
        RepairStep* run = g.currentStep();
        return run && h.runUntil([&] { return run->isEnded(); }, kRunFrames);
      }
      default:
        return false;
    }
  }

 private:
  template <class T>
  T* as() const {
    return dynamic_cast<T*>(s.game()->currentStep());
  }
  bool untilTouchOn(const RepairStep& step, int maxFrames = 600) {
    return h.runUntil([&] { return step._isTouchEnable || step.isEnded(); }, maxFrames);
  }
  // Frames until the step ends (its end events come some seconds after the play).
  bool untilEnded(const RepairStep& step, int maxFrames = 600) {
    return h.runUntil([&] { return step.isEnded(); }, maxFrames);
  }

  bool holdScanner() {
    RepairStep* step = s.game()->currentStep();
    if (!step || !untilTouchOn(*step)) return false;
    h.down(kScannerPoint);
    h.seconds(2.5);
    h.up();
    h.frame();
    return untilEnded(*step);
  }

  bool drill(Repair_Drill& d) {
    for (size_t i = 0; i < d._boltObjList.size(); ++i) {
      if (!untilTouchOn(d)) return false;
      engine::SceneObject* bolt = d._boltObjList[i].get();
      std::optional<engine::Vec2> at = d.boltPosition(i);
      if (!bolt || !at || bolt->name() == Repair_Drill::kDone) continue;
      h.tap(*at + engine::Vec2{0.f, Repair_Drill::kTapLift});
      h.runUntil([&] { return bolt->name() == Repair_Drill::kDone; }, 600);
    }
    return untilEnded(d);
  }

  bool shower(Repair_Shower& sh) {
    if (!untilTouchOn(sh)) return false;
    auto spot = [&](size_t g) { return sh.showerInfoList[g].dustObj->localPosition().xy(); };
    h.down(spot(0));
    for (size_t g = 0; g < sh.showerInfoList.size(); ++g) {
      h.move(spot(g));
      h.runUntil([&] { return !sh.showerInfoList[g].needsBubbles(); }, 120);
    }
    h.up();
    h.frame();
    if (!h.runUntil([&] { return (sh._subStep == 1 && sh._isTouchEnable) || sh.isEnded(); }, 300))
      return false;
    for (size_t g = 0; g < sh.showerInfoList.size() && sh._isTouchEnable; ++g) {
      auto& group = sh.showerInfoList[g];
      auto washed = [&] { return static_cast<int>(group.bubbleList.size()) <= group.remainCnt; };
      if (washed()) continue;
      h.down(spot(g) + engine::Vec2{0.f, 30.f});
      h.runUntil(washed, 60 * 10);
      h.up();
      h.frame();
    }
    return untilEnded(sh);
  }

  bool spray(Repair_Spray& sp) {
    if (!untilTouchOn(sp) || sp.dustObjList.empty()) return false;
    h.down(sp.dustObjList.front()->localPosition().xy());
    for (const auto& dust : sp.dustObjList) {
      h.move(dust->localPosition().xy());
      h.runUntil([&] { return dust->name() == Repair_Spray::kCleanName; }, 200);
    }
    h.up();
    h.frame();
    return untilEnded(sp);
  }

  // Grabs the wrench on each nut and pulls it 30 degrees ahead a frame until the nut is done.
  bool wrench(Repair_Wrench& w) {
    if (!w.wrenchObj || !w.wrenchPointObj) return false;
    auto grab = [&] { return w.object().inverseTransformPoint(w.wrenchPointObj->position().xy()); };
    for (size_t nut = 0; nut < w._nutObjList.size(); ++nut) {
      if (!untilTouchOn(w, 300)) return false;
      if (w.isEnded()) break;
      const engine::Vec2 a = w.wrenchObj->parent()->localPosition().xy();
      h.down(grab());
      h.frame();
      const int done = w._successCnt;
      for (int i = 0; i < 60 && w._successCnt == done; ++i) {
        const engine::Vec2 r = grab() - a;
        const float c = std::cos(30.f * engine::kDegToRad), sn = std::sin(30.f * engine::kDegToRad);
        h.move(a + engine::Vec2{r.x * c + r.y * sn, -r.x * sn + r.y * c});
        h.frame();
      }
      h.up();
      h.frame();
    }
    return untilEnded(w);
  }

  // Taps each old tyre off, carries each new one onto its own slot, then turns each fitted
  // tyre a full turn counter-clockwise with a finger 100 from its middle.
  bool tire(Repair_Tire& t) {
    auto at = [](const engine::Ref<engine::SceneObject>& o) { return o->localPosition().xy(); };
    auto phase = [&](int step) {
      return h.runUntil([&] { return (t._step == step && t._isTouchEnable) || t.isEnded(); }, 600);
    };
    if (!phase(0)) return false;
    for (auto& tyre : t._tireInfoList) {
      h.tap(at(tyre.dropObj));
      h.frame();
    }
    if (!phase(1)) return false;
    for (auto& tyre : t._tireInfoList) {
      h.down(at(tyre.startObj));
      h.frame();
      h.move(at(tyre.endObj));
      h.frame();
      h.up();
      h.frame();
    }
    if (!phase(2)) return false;
    for (auto& tyre : t._tireInfoList) {
      const engine::Vec2 middle = at(tyre.moveObj);
      auto around = [&](float degrees) {
        const float r = degrees * engine::kDegToRad;
        return middle + engine::Vec2{std::cos(r), std::sin(r)} * 100.f;
      };
      h.down(around(0.f));
      h.frame();
      for (int k = 1; k <= 13 && tyre.moveObj->name() != Repair_Tire::kTurned; ++k) {
        h.move(around(30.f * static_cast<float>(k)));
        h.frame();
      }
      h.up();
      h.frame();
    }
    return untilEnded(t);
  }

  bool sketch(Repair_Sketch& step) {
    if (!untilTouchOn(step) || !step.sketchGame) return false;
    SketchGame& board = *step.sketchGame;
    engine::Vec2 size{static_cast<float>(board.sourceDarkTex->width()),
                      static_cast<float>(board.sourceDarkTex->height())};
    engine::Vec2 lo = board.darkPosition - size * 0.5f;
    for (int pass = 0; pass < 3 && !step.isEnded(); ++pass)
      for (float y = lo.y + 10.f; y < lo.y + size.y && !step.isEnded(); y += 30.f)
        h.drag({lo.x, y}, {lo.x + size.x, y}, 0.25);
    return untilEnded(step);
  }

  // Drags each tray sticker onto its outline once the board has faded in.
  bool stickers(StickerGame& board) {
    if (!h.runUntil([&] { return board._isTouchEnable; }, 600)) return false;
    h.seconds(StickerGame::kFadeSeconds + 0.2);  // the tray fades in first
    for (size_t i = 0; i < board.startInfo.infoList.size() && i < board.endInfo.infoList.size();
         ++i)
      h.drag(board.startInfo.infoList[i].position, board.endInfo.infoList[i].position, 0.3);
    return h.runUntil([&] { return board._successCnt >= board._maxSuccessCnt; }, 300);
  }

  bool scan2(Repair_Scan_2& scan) {
    if (!scan.stickerGame || !stickers(*scan.stickerGame)) return false;
    if (!untilTouchOn(scan, 900)) return false;
    engine::SceneObject* normal = scan.buttonObj ? scan.buttonObj->findChild("normal") : nullptr;
    if (!normal) return false;
    h.down(normal->localPosition().xy());
    h.runUntil([&] { return !scan._isTouchEnable; }, 60 * 10);
    h.up();
    h.frame();
    return untilEnded(scan, 900);
  }

  RepairGameScene& s;
  engine::testing::Harness& h;
};
