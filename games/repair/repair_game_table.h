#pragma once
// What sets the ten repair games apart inside the frame they share: the order of their steps,
// the values they hand the reusable steps, their vehicle's lines, their sticker steps and the
// small ways their touch pumps differ. The frame (repair_game_frame.h) reads all of it from
// here; the music, the Run holder's name and the reward cards follow from the step order.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class RepairStepKind {
  Scan_1,
  Scan_2,
  Sketch,
  Drill,
  Spray,
  Wrench,
  Shower,
  Tire,
  Sticker,  // the shared sticker board
  Own,      // a scene whose play lives in the game class
  Run,      // the runner's holder, always last
};

// The step's class name ("Repair_Drill"), or "sticker", "own", "run".
const char* repairStepKindName(RepairStepKind kind);

struct RepairGameTable {
  // How a sticker step ends: A (most games), B (Brix), Rumo's, or the game's own (Velta).
  enum class StickerForm { A, B, Rumo, Own };

  struct StickerStep {
    int step = 0;
    const char* narration = "narr_4";
    bool fastEnd = true;          // FAST: the board ends without its fade-out
    const char* spine = nullptr;  // the picture skeleton's child; none: not bound
    StickerForm form = StickerForm::A;
    bool givesCard = true;
  };

  static constexpr const char* kMusicVivid = "Sound/Bgm/bgm_vivid";
  static constexpr const char* kMusicImp = "Sound/Bgm/bgm_imp";
  static constexpr const char* kMusicFinish = "Sound/Bgm/bgm_finish";
  static constexpr const char* kMusicCute = "Sound/Bgm/bgm_cute";

  std::string key;                    // "RepairRumo"
  std::string className;              // "GameRepairRumo"
  int index = 0;                      // in the Repair category
  std::vector<RepairStepKind> steps;  // the Run holder last

  // Injected into the reusable steps; none leaves the template's value.
  const char* characterAudio = nullptr;  // Repair_Scan_1
  const char* snd_yaho = nullptr;        // Repair_Scan_2
  std::optional<float> jumpDelay;        // Repair_Scan_2, seconds
  std::optional<float> addBoltPosY;      // Repair_Drill, holder units
  bool isTazo = false;                   // Repair_Scan_2

  const char* sketchLine = nullptr;  // at the end of Repair_Sketch
  const char* runLine = nullptr;     // at the end of Repair_Run
  const char* sprayLine = nullptr;   // at the end of Repair_Spray, before its wait

  std::vector<StickerStep> stickers;
  float lastSceneCardDelay = 1.f;  // seconds from the last own scene's success to card 3

  bool dragFilter = true;               // touchMoved only after a move of 0.1 screen pixels
  bool releaseOnlyClearsTouch = false;  // a release clears _isBeginTouch, touchEnded never runs
  bool reAssignShader = false;          // each step object through Util::ReAssignShader

  // --- what follows from the step order -----------------------------------------------------
  int lastStep() const { return static_cast<int>(steps.size()) - 1; }
  RepairStepKind kind(int step) const;
  // The Run holder is named after its index: "6", "7" or "8".
  std::string holderName() const { return std::to_string(lastStep()); }
  int lastOwnStep() const;  // -1 without an own scene
  // The track whose START_GAME starts it: "bgm_vivid" at step 0, "bgm_imp" at the last own
  // scene, "bgm_finish" at Repair_Scan_2, "bgm_cute" at the run; none for the others.
  const char* musicAt(int step) const;
  // The running track fades out as the blind brings in any step from the last own scene on,
  // so every step that starts a new track is entered in silence.
  bool fadesMusicEntering(int step) const;
  // The reward card a step ends with: 0 Repair_Scan_1, 1 Repair_Sketch, 2 the sticker step
  // that gives one, 3 the last own scene, 4 Repair_Scan_2, 5 the run.
  std::optional<int> cardOf(int step) const;
  const StickerStep* sticker(int step) const;

  // The ten games in category order.
  static const std::vector<RepairGameTable>& all();
  // The game of that key; none for another key.
  static const RepairGameTable* find(std::string_view key);
  // The same for a game class's own key: an empty table (no steps) for another.
  static const RepairGameTable& named(std::string_view key);
};
