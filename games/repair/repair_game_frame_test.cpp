// The frame of the repair games, driven by each of the ten games' tables with a stand-in game
// whose own scenes the test ends: the steps in order with what the game writes into them, the
// Run holder, the music by step, the cards by phase; then the blind between steps, the pause,
// the replay, step changes that come once, and a play without its runner.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "games/repair/repair_drill.h"
#include "games/repair/repair_game_test_scene.h"
#include "games/repair/repair_run.h"
#include "games/repair/repair_scan_1.h"
#include "games/repair/repair_scan_2.h"

namespace {

// A repair game of any table whose own scenes end when the test says so, and which counts the
// touches its pump hands it.
class TableGame : public RepairGameFrame {
 public:
  explicit TableGame(const RepairGameTable& table) : RepairGameFrame(table) {}
  std::string typeName() const override { return "TableGame"; }

  void touchBegan() override { ++touches; }
  // The current own scene succeeds.
  void finishOwn() {
    // The last own scene ends with a card, so it goes through lastSceneSucceeded, which shows the
    // card after the game's delay and asks for the next step kCardToNext later. An earlier own
    // scene has no card and asks for NEXT_STEP directly, which counts as a request of the current
    // step.
    if (_step == table().lastOwnStep())
      lastSceneSucceeded();
    else
      callBackWithType(CALL_TYPE::NEXT_STEP);
  }

  std::vector<int> ownStarts;
  int touches = 0;

 protected:
  void startOwnStep(int step) override { ownStarts.push_back(step); }
  // Velta's boards, as its own form ends them: the card where the table gives one.
  void endOwnSticker(int step) override {
    // cardOf decides between the two boards: in Velta's case below, step 2 ends without a card and
    // step 5 ends with card 2. The wait for the next step is the same either way.
    if (table().cardOf(step)) showCard(2);
    requestNext(step, kCardToNext);
  }
};

std::shared_ptr<engine::AudioClip> tone(const std::string& name) {
  // The samples are all zero because the tests compare clips by name and not by sound.
  return engine::AudioClip::fromSamples(name, 8000, 1, std::vector<int16_t>(800, 0));
}

// A stand-in game for `table` on a game object under the construction's holder: the real step
// templates of the steps' test pack, the sticker steps of the two game packs, an empty scene
// for each own scene, the test vehicle for the run.
struct TableGameScene {
  // Both sentinels must differ from every value a game writes (0.8 and 0 for the delay, -2 for the
  // bolt). Finding one after binding then proves that the game left the template's value alone.
  static constexpr float kUnsetDelay = -1.f;  // written over the templates' values
  static constexpr float kUnsetBolt = 99.f;

  explicit TableGameScene(const RepairGameTable& table) : table(table) {}

  // The packs are loaded first because build() takes its templates out of them. A missing pack
  // gives false, which the tests assert on before they touch the game.
  bool launch() {
    steps = RepairGameScene::loadPack("testrepair");
    vehicles = RepairGameScene::loadPack("testrepairrun");
    rumo = RepairGameScene::loadPack("repairrumo");
    kolt = RepairGameScene::loadPack("repairkolt");
    if (!steps || !vehicles || !rumo || !kolt) return false;
    return s.launchBuilt("RepairRumo", [this](engine::SceneObject& temp) { return build(temp); });
  }

  engine::SceneObject* build(engine::SceneObject& temp) {
    engine::SceneObject* obj = temp.addChild("Game" + table.key, false);
    engine::SceneObject* canvas = obj->addChild("Canvas");
    canvas->addComponent<engine::ui::Canvas>();
    engine::SceneObject* panel = canvas->addChild("Panel");
    auto* rect = panel->addComponent<engine::ui::RectTransform>();
    // With the pivot at the panel's own corner, the offset is minus half the size (1024 / 2 = 512,
    // 614 / 2 = 307), so the panel sits centred on the canvas and its corner is the origin of the
    // step objects.
    rect->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->setPivot({0.f, 0.f});
    rect->setSize({1024.f, 614.f});
    rect->setAnchoredPosition({-512.f, -307.f});
    game = obj->addComponent<TableGame>(table);
    game->panel = panel;
    game->carObj = vehicles->findTemplate("run_test_car");
    // The list index is the step number. The loop stops before the last step, the run, because the
    // frame builds that holder itself: Kolt's last step is 6, so six templates go in and
    // _gameObjList ends up with seven objects.
    for (int step = 0; step < table.lastStep(); ++step)
      game->gameObjPrefabList.push_back(templateOf(step));
    // A table may leave a clip name null, and building a std::string from null is undefined, so
    // null names are skipped.
    for (const char* name : clipNames())
      if (name) game->soundObject.infoList.push_back({name, tone(name)});
    return obj;
  }

  engine::TemplateRef templateOf(int step) {
    const RepairStepKind kind = table.kind(step);
    switch (kind) {
      case RepairStepKind::Sticker: {
        const auto* info = table.sticker(step);
        // The board's form is told by the text of its spine name, compared as a string and not as
        // a pointer. A step without sticker info or without a spine name falls to the Kolt form.
        bool rumoForm = info && info->spine && std::string(info->spine) == "spine";
        return (rumoForm ? rumo : kolt)->findTemplate("Sticker");
      }
      // The template is one bare root node, since the frame needs an object to place and remove
      // while the scene's success comes from finishOwn().
      case RepairStepKind::Own: {
        engine::TemplateNode root;
        root.name = "own_" + std::to_string(step);
        return std::make_shared<engine::Template>(root.name,
                                                  std::vector<engine::TemplateNode>{root});
      }
      default: {
        std::string name = repairStepKindName(kind);
        // The pack names its templates without the class prefix, so the first seven characters are
        // cut: "Repair_Drill" finds "Drill". The run does not reach this line, as build() stops
        // one step short of it.
        return steps->findTemplate(name.substr(std::string("Repair_").size()));
      }
    }
  }

  std::vector<const char*> clipNames() const {
    std::vector<const char*> names{table.characterAudio,
                                   table.snd_yaho,
                                   table.sketchLine,
                                   table.runLine,
                                   table.sprayLine,
                                   "narr_2",
                                   "narr_4",
                                   "narr_5",
                                   "snd_success_4",
                                   "snd_sticker_success"};
    return names;
  }

  // Writes sentinels over the template values that a game may leave alone, before the frame
  // binds the steps.
  void markTemplateValues() {
    // Must be called after the start event has built the objects and before the marked steps are
    // bound. Binding happens as each step comes, and step 0 is a Repair_Scan_1 in every case, so
    // there is time to mark the later scan and the drill.
    for (const auto& ref : game->_gameObjList) {
      engine::SceneObject* o = ref.get();
      if (!o) continue;
      if (auto* scan = o->getComponent<Repair_Scan_2>()) scan->jumpDelay = kUnsetDelay;
      if (auto* drill = o->getComponent<Repair_Drill>()) drill->addBoltPosY = kUnsetBolt;
    }
  }

  // Held by reference, so the table must outlive this scene.
  const RepairGameTable& table;
  RepairGameScene s;
  std::shared_ptr<engine::Pack> steps, vehicles, rumo, kolt;
  // Set by build() and not owned here; it is null until launch() has run the build.
  TableGame* game = nullptr;
};

struct TableCase {
  std::string key;
  // The name of the last object in _gameObjList, which is the number of the last step as text.
  std::string holder;
  std::vector<std::string> steps;  // class names; "sticker", "own"
  std::string characterAudio;
  // None for a game without a Repair_Scan_2, since that step is the one that receives the clip.
  std::optional<std::string> snd_yaho;
  std::optional<float> jumpDelay;    // none: the template's value stays
  std::optional<float> addBoltPosY;  // none: the template's value stays
  bool isTazo = false;
  // Takes in a track only if it starts in the very frame in which the step was seen to start. A
  // step without an entry started no track in that frame.
  std::map<int, std::string> music;      // step -> track started by its START_GAME
  std::vector<std::string> musicEvents;  // "+track" started, "-track" faded out, in order
  // The indexes may skip a number while the slots do not: Kolt's 0, 1, 2, 3, 5 fill slots 0 to 4.
  std::vector<int> cards;                // in order, slots 0, 1, ...
  std::map<int, int> cardSteps;          // card -> the step that ends with it
};

// The two "?" entries are places for eight() to fill. Left in, they would match nothing that
// stepKindOf returns.
const std::vector<std::string> kEightSteps{
    "Repair_Scan_1", "?", "?", "Repair_Sketch", "sticker", "own", "Repair_Scan_2", "run"};

std::vector<std::string> eight(const char* s1, const char* s2) {
  std::vector<std::string> steps = kEightSteps;
  steps[1] = s1;
  steps[2] = s2;
  return steps;
}

// Each track fades before the next one starts, and the last fade must come before the ending,
// where the test stops reading events.
const std::vector<std::string> kFourTracks{"+bgm_vivid",  "-bgm_vivid",  "+bgm_imp",  "-bgm_imp",
                                           "+bgm_finish", "-bgm_finish", "+bgm_cute", "-bgm_cute"};
const std::map<int, std::string> kMusic7{
    {0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_finish"}, {7, "bgm_cute"}};
// The same as kMusic7 with the later tracks one step on, for the games of nine steps.
const std::map<int, std::string> kMusic8{
    {0, "bgm_vivid"}, {6, "bgm_imp"}, {7, "bgm_finish"}, {8, "bgm_cute"}};
const std::vector<int> kSixCards{0, 1, 2, 3, 4, 5};
// Steps 1 and 2 end without a card. From step 3 on each step gives one, its index being the step
// less 2, so the run at step 7 gives card 5.
const std::map<int, int> kCards7{{0, 0}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}};

std::vector<TableCase> cases() {
  std::vector<TableCase> c;
  c.push_back({"RepairRumo", "7", eight("Repair_Drill", "Repair_Shower"), "snd_rumo_sick",
               "snd_rumo_yaho", 0.8f, std::nullopt, false, kMusic7, kFourTracks, kSixCards,
               kCards7});
  // The jumpDelay of 0 is a value the game writes, unlike nullopt: the test then expects 0 and not
  // the sentinel -1. The first board and the first own scene, steps 2 and 3, give no card.
  c.push_back({"RepairVelta",
               "8",
               {"Repair_Scan_1", "Repair_Drill", "sticker", "own", "Repair_Sketch", "sticker",
                "own", "Repair_Scan_2", "run"},
               "snd_velta_sick",
               "snd_velta_yaho",
               0.f,
               -2.f,
               false,
               kMusic8,
               kFourTracks,
               kSixCards,
               {{0, 0}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 8}}});
  c.push_back({"RepairBrix",
               "8",
               {"Repair_Scan_1", "own", "Repair_Tire", "Repair_Wrench", "Repair_Sketch", "sticker",
                "own", "Repair_Scan_2", "run"},
               "snd_brix_sick",
               "snd_brix_yaho",
               std::nullopt,
               std::nullopt,
               false,
               kMusic8,
               kFourTracks,
               kSixCards,
               {{0, 0}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 8}}});
  // Steps 1 and 2 are own scenes here as well as step 5, but card 3 belongs to step 5 alone, the
  // last of them.
  c.push_back({"RepairTazo", "7", eight("own", "own"), "snd_tazo_sick", "snd_tazo_yaho",
               std::nullopt, std::nullopt, true, kMusic7, kFourTracks, kSixCards, kCards7});
  c.push_back({"RepairNubo", "7", eight("Repair_Spray", "Repair_Tire"), "snd_nubo_cry",
               "snd_nubo_yaho", std::nullopt, std::nullopt, false, kMusic7, kFourTracks, kSixCards,
               kCards7});
  c.push_back({"RepairTobbe", "7", eight("Repair_Wrench", "Repair_Spray"), "snd_tobbe_sick",
               "snd_tobbe_yaho", std::nullopt, std::nullopt, false, kMusic7, kFourTracks, kSixCards,
               kCards7});
  c.push_back({"RepairGrubo", "7", eight("Repair_Wrench", "Repair_Tire"), "snd_grubo_sick",
               "snd_grubo_yaho", 0.8f, std::nullopt, false, kMusic7, kFourTracks, kSixCards,
               kCards7});
  // Without a second scan there is no yaho clip, no bgm_finish and no card 4, so the run's card 5
  // follows card 3 directly.
  c.push_back(
      {"RepairKolt",
       "6",
       {"Repair_Scan_1", "Repair_Drill", "Repair_Spray", "Repair_Sketch", "sticker", "own", "run"},
       "snd_kolt_sick",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       false,
       {{0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_cute"}},
       {"+bgm_vivid", "-bgm_vivid", "+bgm_imp", "-bgm_imp", "+bgm_cute", "-bgm_cute"},
       {0, 1, 2, 3, 5},
       {{0, 0}, {1, 3}, {2, 4}, {3, 5}, {5, 6}}});
  // Murko's first own scene keeps the first track.
  c.push_back({"RepairMurko",
               "8",
               {"Repair_Scan_1", "Repair_Wrench", "Repair_Shower", "Repair_Sketch", "sticker",
                "own", "own", "Repair_Scan_2", "run"},
               "snd_murko_sick",
               "snd_murko_yaho2",
               std::nullopt,
               std::nullopt,
               false,
               kMusic8,
               kFourTracks,
               kSixCards,
               {{0, 0}, {1, 3}, {2, 4}, {3, 6}, {4, 7}, {5, 8}}});
  c.push_back({"RepairTidra", "7", eight("Repair_Shower", "own"), "snd_tidra_sick",
               "snd_tidra_yaho", std::nullopt, std::nullopt, false, kMusic7, kFourTracks, kSixCards,
               kCards7});
  return c;
}

// Puts the current step into the words of TableCase::steps. The words for missing content ("none",
// "no board", "no runner", "no step") match no expected entry, so a gap shows up as a readable
// mismatch instead of a crash.
std::string stepKindOf(TableGame& g, int step) {
  if (!g.stepObj()) return "none";
  switch (g.table().kind(step)) {
    case RepairStepKind::Sticker:
      return g._stickerGame ? "sticker" : "no board";
    case RepairStepKind::Own:
      return "own";
    case RepairStepKind::Run:
      return g.currentStep() ? "run" : "no runner";
    default:
      // The name comes from the component found on the object and not from the table, so a
      // template with the wrong step class is noticed.
      return g.currentStep() ? g.currentStep()->typeName() : "no step";
  }
}

TEST(RepairGameFrame, EachGamesTableGivesItsStepsValuesMusicAndCards) {
  for (const TableCase& want : cases()) {
    SCOPED_TRACE(want.key);
    const RepairGameTable* table = RepairGameTable::find(want.key);
    ASSERT_NE(table, nullptr);
    TableGameScene t(*table);
    ASSERT_TRUE(t.launch()) << "the content build makes the packs";
    RepairGameScene& s = t.s;
    TableGame& g = *t.game;
    ASSERT_TRUE(s.start());
    // Has to stand between the start and the first wait: earlier there are no objects to mark, and
    // later a bound step would have its written value covered by the sentinel.
    t.markTemplateValues();
    ASSERT_EQ(g._gameObjList.size(), want.steps.size());
    EXPECT_EQ(g._gameObjList.back()->name(), want.holder);

    std::vector<std::string> seen;
    std::map<uint64_t, int> startFrames;
    for (int step = 0; step < static_cast<int>(want.steps.size()); ++step) {
      ASSERT_TRUE(s.untilStarted(step)) << "step " << step;
      // The frame is read as soon as the wait returns. The music check below relies on this being
      // the same frame in which the step's track started.
      startFrames[s.frameNow()] = step;
      seen.push_back(stepKindOf(g, step));
      if (auto* scan = dynamic_cast<Repair_Scan_1*>(g.currentStep())) {
        ASSERT_TRUE(scan->characterAudio);
        EXPECT_EQ(scan->characterAudio->name(), want.characterAudio);
      }
      if (auto* scan = dynamic_cast<Repair_Scan_2*>(g.currentStep())) {
        // Stops the test before the optional is read, in case a table without the clip has this
        // step.
        ASSERT_TRUE(want.snd_yaho);
        ASSERT_TRUE(scan->snd_yaho);
        EXPECT_EQ(scan->snd_yaho->name(), *want.snd_yaho);
        // Where the case names no value, the sentinel must still be there, which shows that
        // binding did not write the field.
        EXPECT_FLOAT_EQ(scan->jumpDelay, want.jumpDelay.value_or(TableGameScene::kUnsetDelay));
        EXPECT_EQ(scan->isTazo, want.isTazo);
      }
      if (auto* drill = dynamic_cast<Repair_Drill*>(g.currentStep())) {
        EXPECT_FLOAT_EQ(drill->addBoltPosY, want.addBoltPosY.value_or(TableGameScene::kUnsetBolt));
      }
      if (table->kind(step) == RepairStepKind::Run) {
        engine::SceneObject* run = g.stepObj()->findChild("Run");
        ASSERT_NE(run, nullptr);
        EXPECT_NE(run->findChild("Car"), nullptr);
      }
      if (table->kind(step) == RepairStepKind::Own)
        g.finishOwn();
      else
        s.endStep();
    }
    // 600 frames are ten seconds at 60 frames a second, enough for the last card, the fade and the
    // end delay.
    ASSERT_TRUE(s.h.runUntil([&] { return s.h.trace().count("ending") > 0; }, 60 * 10));
    EXPECT_EQ(seen, want.steps);

    // Which step each track and card came in: the last step started at or before its frame.
    auto stepAt = [&](uint64_t frame) { return std::prev(startFrames.upper_bound(frame))->second; };
    std::map<int, std::string> music;
    std::vector<std::string> musicEvents;
    // Set by the first track of the play. A fade-out recorded before that belongs to music from
    // before the play and would put a stray "-" entry at the front.
    bool playing = false;
    for (const auto& e : s.h.trace().events()) {
      const std::string ev = e["ev"];
      // Music from the ending on is the host's and not part of the table.
      if (ev == "ending") break;
      if (ev != "bgm" && ev != "bgm_stop") continue;
      const uint64_t frame = e["frame"];
      if (frame < startFrames.begin()->first) continue;
      const std::string clip = e["clip"];
      if (ev == "bgm") {
        playing = true;
        // A track that starts between two step starts is left out of this map but still enters
        // musicEvents, so it cannot pass unseen.
        if (startFrames.count(frame)) music[startFrames[frame]] = clip;
      }
      if (playing) musicEvents.push_back((ev == "bgm" ? "+" : "-") + clip);
    }
    EXPECT_EQ(music, want.music);
    EXPECT_EQ(musicEvents, want.musicEvents);

    std::vector<int> cards;
    std::map<int, int> cardSteps;
    auto shown = s.h.trace().find("card");
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i]["slot"], static_cast<int>(i));
      cards.push_back(shown[i]["index"]);
      // stepAt takes the last start not after the card's frame: with starts at frames 100 and 400
      // for steps 0 and 1, a card at 250 belongs to step 0. It needs a frame at or after the first
      // start, as there is no entry before that to step back to.
      cardSteps[shown[i]["index"]] = stepAt(shown[i]["frame"]);
    }
    EXPECT_EQ(cards, want.cards);
    EXPECT_EQ(cardSteps, want.cardSteps);
    EXPECT_EQ(s.h.trace().count("ending"), 1u);
  }
}

// --- the frame's moments ------------------------------------------------------------------------

class RepairGameFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kolt has the shortest run of the ten, seven steps, and covers scan, drill, spray, sketch,
    // board, own scene and run.
    t = std::make_unique<TableGameScene>(*RepairGameTable::find("RepairKolt"));
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use the
    // game without checking for it again.
    ASSERT_TRUE(t->launch());
    ASSERT_TRUE(t->s.start());
  }
  RepairGameScene& s() { return t->s; }
  TableGame& g() { return *t->game; }
  engine::SceneObject* obj(int step) { return g()._gameObjList[static_cast<size_t>(step)].get(); }

  std::unique_ptr<TableGameScene> t;
};

TEST_F(RepairGameFrameTest, StepsWaitRightOfTheScreenAndChangeBehindTheBlindWithoutTouches) {
  const float w = 1024.f;
  EXPECT_EQ(obj(0)->localPosition(), (engine::Vec3{0.f, 0.f, 0.f}));
  EXPECT_TRUE(obj(0)->activeSelf());
  // The loop takes in the run's holder as well, which waits off screen and inactive like the steps
  // built from templates.
  for (size_t i = 1; i < g()._gameObjList.size(); ++i) {
    EXPECT_EQ(obj(static_cast<int>(i))->localPosition(), (engine::Vec3{w, 0.f, 0.f})) << i;
    EXPECT_FALSE(obj(static_cast<int>(i))->activeSelf()) << i;
  }
  // A touch in the second before the first start reaches nothing.
  s().h.tap({200.f, 200.f});
  EXPECT_EQ(g().touches, 0);
  ASSERT_TRUE(s().untilStarted(0));
  s().h.tap({200.f, 200.f});
  EXPECT_EQ(g().touches, 1);

  // Refs and not plain pointers, because the first object is destroyed during the change and has
  // to be asked afterwards whether it is alive.
  engine::Ref<engine::SceneObject> first = obj(0), second = obj(1);
  s().endStep();  // the scan: card 0 now, the change 3 s later
  // The card's 3 s are 180 frames, so 200 leaves a small margin without hiding a delay that is
  // much too long.
  ASSERT_TRUE(s().h.runUntil([&] { return g().isChanging(); }, 200));
  const uint64_t changeFrame = s().frameNow();
  EXPECT_FALSE(g()._isUpdateEnable);
  s().h.tap({200.f, 200.f});
  EXPECT_EQ(g().touches, 1) << "no touch during a step change";
  // Behind the blind, at its full cover: the first goes, the second comes to the origin.
  s().h.seconds(1.1);
  EXPECT_FALSE(first.alive());
  ASSERT_TRUE(second.alive());
  EXPECT_TRUE(second->activeSelf());
  EXPECT_EQ(second->localPosition(), (engine::Vec3{0.f, 0.f, 0.f}));
  ASSERT_TRUE(s().untilStarted(1));
  // Two seconds at 60 frames each make 120, with two frames allowed for where the updates fall.
  EXPECT_NEAR(static_cast<double>(s().frameNow() - changeFrame), 120.0, 2.0)
      << "1 s in and 1 s out";
  s().h.tap({200.f, 200.f});
  EXPECT_EQ(g().touches, 2);
}

TEST_F(RepairGameFrameTest, PauseHoldsThePendingStepChangeAndTheTouches) {
  ASSERT_TRUE(s().untilStarted(0));
  s().endStep();
  // Uses up 1 s of the 3 s wait. The 5 s under the pause must not count, so 1.9 s more make 2.9 s
  // and no change yet, and the last 0.2 s make 3.1 s and bring it.
  s().h.seconds(1.0);
  s().host()->optionBtnClick();
  s().h.seconds(5.0);
  s().h.tap({200.f, 200.f});
  EXPECT_EQ(g()._step, 0);
  EXPECT_FALSE(g().isChanging());
  EXPECT_EQ(g().touches, 0);
  s().host()->cancelBtnClick();
  s().h.seconds(1.9);
  EXPECT_FALSE(g().isChanging());
  s().h.seconds(0.2);
  EXPECT_TRUE(g().isChanging()) << "3 s of play after the scan's end";
}

TEST_F(RepairGameFrameTest, AStepChangeComesOnceAndOnlyFromTheCurrentStep) {
  ASSERT_TRUE(s().untilStarted(0));
  // Kept so that the same step can end a second time. The pointer holds while the step waits for
  // its change, as the object goes behind the blind.
  RepairStep* scan = g().currentStep();
  s().endStep();
  scan->endEvent().raise();  // the same end again: one card, one change
  ASSERT_TRUE(s().h.runUntil([&] { return g().isChanging(); }, 200));
  g().callBackWithType(RepairGameFrame::CALL_TYPE::NEXT_STEP);  // during the change
  ASSERT_TRUE(s().untilStarted(1));
  EXPECT_EQ(g()._step, 1);
  EXPECT_EQ(s().h.trace().count("card", {{"index", 0}}), 1u);

  // The drill ends twice in one frame: one change.
  RepairStep* drill = g().currentStep();
  drill->endEvent().raise();
  drill->endEvent().raise();
  ASSERT_TRUE(s().untilStarted(2));
  // Time for a second change to begin, had the second end been taken as well; the step must still
  // be 2.
  s().h.seconds(3.0);
  EXPECT_EQ(g()._step, 2);

  for (int step = 2; step <= g().table().lastStep(); ++step) {
    ASSERT_TRUE(s().untilStarted(step));
    if (g().table().kind(step) == RepairStepKind::Own)
      g().finishOwn();
    else
      s().endStep();
  }
  ASSERT_TRUE(s().h.runUntil([&] { return s().h.trace().count("ending") > 0; }, 600));
  // Both calls come after the play has ended by itself. The 2 s that follow exceed the frame's 1 s
  // end delay, so a second ending would show in the trace.
  g().endGame();
  g().callBackWithType(RepairGameFrame::CALL_TYPE::NEXT_STEP);
  s().h.seconds(2.0);
  EXPECT_EQ(s().h.trace().count("ending"), 1u) << "one ending per play";
}

TEST_F(RepairGameFrameTest, TheHolderGoesASecondAfterTheEndingAndAReplayBuildsAnew) {
  std::vector<engine::Ref<engine::SceneObject>> firstPlay;
  for (int step = 0; step <= g().table().lastStep(); ++step) {
    ASSERT_TRUE(s().untilStarted(step));
    // Taken while each step is current, since the earlier objects are gone by the time the run
    // ends.
    firstPlay.emplace_back(g().stepObj());
    if (g().table().kind(step) == RepairStepKind::Own)
      g().finishOwn();
    else
      s().endStep();
  }
  engine::Ref<engine::SceneObject> holder = g()._gameObjList.back();
  ASSERT_TRUE(s().h.runUntil([&] { return s().h.trace().count("ending") > 0; }, 600));
  // The two waits stand on either side of kCleanUpDelay: at 0.9 s the holder is still there, at
  // 1.1 s it is gone.
  s().h.seconds(0.9);
  EXPECT_TRUE(holder.alive());
  s().h.seconds(0.2);
  EXPECT_FALSE(holder.alive());

  ASSERT_TRUE(s().tapWhenReady(s().host()->endingBtn));
  ASSERT_TRUE(s().tapWhenReady(s().host()->openingBtn));
  ASSERT_TRUE(s().h.runUntil(
      [&] { return !g()._gameObjList.empty() && g()._gameObjList.front().alive(); }, 200));
  ASSERT_EQ(g()._gameObjList.size(), firstPlay.size());
  for (const auto& old : firstPlay) EXPECT_FALSE(old.alive());
  EXPECT_EQ(g()._step, 0);
  EXPECT_EQ(g()._successCnt, 0);
  EXPECT_EQ(g()._gameObjList.back()->name(), "6");
  EXPECT_EQ(obj(0)->localPosition(), (engine::Vec3{0.f, 0.f, 0.f}));
  EXPECT_FALSE(obj(1)->activeSelf());
  // The panel holds this play's objects and the blind of nothing else.
  engine::SceneObject* panel = g().panel.get();
  // Every child of the panel must be an object of the new play. Anything left from the first play
  // fails here and is reported by name.
  for (const auto& child : panel->children())
    EXPECT_TRUE(std::any_of(g()._gameObjList.begin(), g()._gameObjList.end(), [&](const auto& r) {
      return r.get() == child.get();
    })) << child->name();
  ASSERT_TRUE(s().untilStarted(0));
}

TEST(RepairGameFrameRunner, APlayWithoutItsRunnerGoesHomeInsteadOfStarting) {
  TableGameScene t(*RepairGameTable::find("RepairRumo"));
  ASSERT_TRUE(t.launch());
  // The pack is taken away after the launch and before the start event, so the game itself is
  // complete and just the lookup of the run's runner fails.
  t.s.util.bundleDict.erase("repair_common");
  ASSERT_TRUE(t.s.tapWhenReady(t.s.host()->openingBtn));
  // The start event comes as the opening blind has covered the screen.
  t.s.h.seconds(1.1);
  // The steps' own templates are all present, yet none of their objects may remain once the runner
  // is missing.
  EXPECT_TRUE(t.game->_gameObjList.empty());
  bool said = false;
  for (const auto& e : t.s.h.trace().find("log"))
    said = said || e["text"].get<std::string>().find("the play cannot run") != std::string::npos;
  EXPECT_TRUE(said);
  // 300 frames give the way home five seconds.
  ASSERT_TRUE(t.s.h.runUntil([&] { return t.s.h.world().sceneName() == "MainScene"; }, 300));
  EXPECT_EQ(t.s.h.trace().count("card"), 0u);
}

}  // namespace
