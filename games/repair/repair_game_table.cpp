/*
 * Holds what differs between the ten repair games as rows of data and derives the rest from the
 * order of their steps. makeTables builds the rows once, on the first call to all(), and find and
 * named look a row up by its key. The last own scene is the pivot of a row: the fades, one track
 * and card 3 are placed by it, so moving a step moves these too.
 */
#include "games/repair/repair_game_table.h"

namespace {

using K = RepairStepKind;
using Form = RepairGameTable::StickerForm;

std::vector<RepairGameTable> makeTables() {
  // Rows start from the header's defaults, so a field not assigned below keeps its default, such
  // as the narration "narr_4" or a card delay of 1 second.
  std::vector<RepairGameTable> t(10);

  t[0].key = "RepairRumo";
  t[0].className = "GameRepairRumo";
  t[0].steps = {K::Scan_1, K::Drill, K::Shower, K::Sketch, K::Sticker, K::Own, K::Scan_2, K::Run};
  t[0].characterAudio = "snd_rumo_sick";
  t[0].snd_yaho = "snd_rumo_yaho";
  t[0].jumpDelay = 0.8f;
  t[0].sketchLine = "snd_rumo_thanks";
  t[0].runLine = "snd_rumo_excited";
  // The step is the index of K::Sticker in steps, counted from 0: Scan_1, Drill, Shower, Sketch,
  // Sticker gives 4. If the steps are reordered this number has to move with them, or sticker()
  // returns null for the board.
  t[0].stickers = {{.step = 4, .spine = "spine", .form = Form::Rumo}};
  t[0].lastSceneCardDelay = 2.f;
  t[0].releaseOnlyClearsTouch = true;
  t[0].reAssignShader = true;

  t[1].key = "RepairVelta";
  t[1].className = "GameRepairVelta";
  t[1].steps = {K::Scan_1,  K::Drill, K::Sticker, K::Own, K::Sketch,
                K::Sticker, K::Own,   K::Scan_2,  K::Run};
  t[1].characterAudio = "snd_velta_sick";
  t[1].snd_yaho = "snd_velta_yaho";
  t[1].jumpDelay = 0.f;
  t[1].addBoltPosY = -2.f;
  t[1].sketchLine = "snd_velta_thanks";
  t[1].runLine = "snd_velta_excited";
  // Two boards, at steps 2 and 5. The first gives no card, so card 2 is handed out once, after the
  // second.
  t[1].stickers = {
      {.step = 2, .narration = "narr_2", .fastEnd = false, .form = Form::Own, .givesCard = false},
      {.step = 5, .narration = "narr_5", .spine = "sticker_spine", .form = Form::Own}};
  t[1].reAssignShader = true;

  t[2].key = "RepairBrix";
  t[2].className = "GameRepairBrix";
  t[2].steps = {K::Scan_1,  K::Own, K::Tire,   K::Wrench, K::Sketch,
                K::Sticker, K::Own, K::Scan_2, K::Run};
  t[2].characterAudio = "snd_brix_sick";
  t[2].snd_yaho = "snd_brix_yaho";
  t[2].sketchLine = "snd_brix_thanks";
  t[2].runLine = "snd_brix_excited";
  t[2].stickers = {{.step = 5, .narration = "narr_5", .spine = "sticker_spine", .form = Form::B}};
  t[2].lastSceneCardDelay = 2.f;
  t[2].dragFilter = false;

  t[3].key = "RepairTazo";
  t[3].className = "GameRepairTazo";
  t[3].steps = {K::Scan_1, K::Own, K::Own, K::Sketch, K::Sticker, K::Own, K::Scan_2, K::Run};
  t[3].characterAudio = "snd_tazo_sick";
  t[3].snd_yaho = "snd_tazo_yaho";
  t[3].isTazo = true;
  t[3].sketchLine = "snd_tazo_thanks";
  t[3].runLine = "snd_tazo_excited";
  t[3].stickers = {{.step = 4, .spine = "sticker_spine"}};
  t[3].dragFilter = false;

  t[4].key = "RepairNubo";
  t[4].className = "GameRepairNubo";
  t[4].steps = {K::Scan_1, K::Spray, K::Tire, K::Sketch, K::Sticker, K::Own, K::Scan_2, K::Run};
  t[4].characterAudio = "snd_nubo_cry";
  t[4].snd_yaho = "snd_nubo_yaho";
  t[4].sketchLine = "snd_nubo_smile";
  t[4].runLine = "snd_nubo_yaho";
  t[4].sprayLine = "snd_nubo_smile";
  t[4].stickers = {{.step = 4, .spine = "sticker_spine"}};
  t[4].releaseOnlyClearsTouch = true;

  t[5].key = "RepairTobbe";
  t[5].className = "GameRepairTobbe";
  t[5].steps = {K::Scan_1, K::Wrench, K::Spray, K::Sketch, K::Sticker, K::Own, K::Scan_2, K::Run};
  t[5].characterAudio = "snd_tobbe_sick";
  t[5].snd_yaho = "snd_tobbe_yaho";
  t[5].sketchLine = "snd_tobbe_thanks";
  t[5].runLine = "snd_tobbe_excited";
  t[5].stickers = {{.step = 4, .spine = "sticker_spine"}};
  t[5].lastSceneCardDelay = 3.f;

  t[6].key = "RepairGrubo";
  t[6].className = "GameRepairGrubo";
  t[6].steps = {K::Scan_1, K::Wrench, K::Tire, K::Sketch, K::Sticker, K::Own, K::Scan_2, K::Run};
  t[6].characterAudio = "snd_grubo_sick";
  t[6].snd_yaho = "snd_grubo_yaho";
  t[6].jumpDelay = 0.8f;
  t[6].sketchLine = "snd_grubo_thanks";
  t[6].runLine = "snd_grubo_excited";
  t[6].stickers = {{.step = 4, .spine = "sticker_spine"}};

  t[7].key = "RepairKolt";
  t[7].className = "GameRepairKolt";
  // Without a Scan_2 this game has no finish track and no card 4, and snd_yaho stays unset.
  t[7].steps = {K::Scan_1, K::Drill, K::Spray, K::Sketch, K::Sticker, K::Own, K::Run};
  t[7].characterAudio = "snd_kolt_sick";
  t[7].sketchLine = "snd_kolt_thanks";
  t[7].runLine = "snd_kolt_excited";
  t[7].stickers = {{.step = 4, .spine = "sticker_spine"}};

  t[8].key = "RepairMurko";
  t[8].className = "GameRepairMurko";
  // Own scenes at 5 and 6: the later one gets the bgm_imp track and card 3, the earlier one
  // neither.
  t[8].steps = {K::Scan_1, K::Wrench, K::Shower, K::Sketch, K::Sticker,
                K::Own,    K::Own,    K::Scan_2, K::Run};
  t[8].characterAudio = "snd_murko_sick";
  t[8].snd_yaho = "snd_murko_yaho2";
  t[8].sketchLine = "snd_murko_thanks";
  t[8].runLine = "snd_murko_excited";
  t[8].stickers = {{.step = 4, .spine = "sticker_spine"}};

  t[9].key = "RepairTidra";
  t[9].className = "GameRepairTidra";
  t[9].steps = {K::Scan_1, K::Shower, K::Own, K::Sketch, K::Sticker, K::Own, K::Scan_2, K::Run};
  t[9].characterAudio = "snd_tidra_sick";
  t[9].snd_yaho = "snd_tidra_yaho";
  t[9].sketchLine = "snd_tidra_thanks";
  t[9].runLine = "snd_tidra_excited";
  t[9].stickers = {{.step = 4, .spine = "sticker_spine"}};
  t[9].lastSceneCardDelay = 2.f;

  // The index is the row's position, so the order of the blocks above matters.
  for (size_t i = 0; i < t.size(); ++i) t[i].index = static_cast<int>(i);
  return t;
}

}  // namespace

const char* repairStepKindName(RepairStepKind kind) {
  switch (kind) {
    case K::Scan_1:
      return "Repair_Scan_1";
    case K::Scan_2:
      return "Repair_Scan_2";
    case K::Sketch:
      return "Repair_Sketch";
    case K::Drill:
      return "Repair_Drill";
    case K::Spray:
      return "Repair_Spray";
    case K::Wrench:
      return "Repair_Wrench";
    case K::Shower:
      return "Repair_Shower";
    case K::Tire:
      return "Repair_Tire";
    case K::Sticker:
      return "sticker";
    case K::Own:
      return "own";
    case K::Run:
      return "run";
  }
  return "?";
}

const std::vector<RepairGameTable>& RepairGameTable::all() {
  // Built on the first call and const from then on, so the pointers and references that find and
  // named hand out stay valid.
  static const std::vector<RepairGameTable> tables = makeTables();
  return tables;
}

const RepairGameTable* RepairGameTable::find(std::string_view key) {
  for (const auto& t : all())
    if (t.key == key) return &t;
  return nullptr;
}

const RepairGameTable& RepairGameTable::named(std::string_view key) {
  // A default row has no steps, so its lastStep() is -1 and kind() answers Own for any step.
  static const RepairGameTable empty;
  const RepairGameTable* t = find(key);
  return t ? *t : empty;
}

RepairStepKind RepairGameTable::kind(int step) const {
  // An out-of-range step answers Own, so steps is not indexed past its ends.
  if (step < 0 || step > lastStep()) return K::Own;
  return steps[static_cast<size_t>(step)];
}

int RepairGameTable::lastOwnStep() const {
  // Searches from the end, so earlier own scenes are passed over: Brix has them at 1 and 6 and
  // gets 6.
  for (int s = lastStep(); s >= 0; --s)
    if (kind(s) == K::Own) return s;
  return -1;
}

const char* RepairGameTable::musicAt(int step) const {
  if (step == 0) return kMusicVivid;
  // Tested before the kind, because it singles out one Own step; the others fall to the default
  // and start no track.
  if (step == lastOwnStep()) return kMusicImp;
  switch (kind(step)) {
    case K::Scan_2:
      return kMusicFinish;
    case K::Run:
      return kMusicCute;
    default:
      return nullptr;
  }
}

bool RepairGameTable::fadesMusicEntering(int step) const {
  int from = lastOwnStep();
  // With the last own scene at 5 and the run at 7, entering 5, 6 or 7 fades and entering 4 does
  // not. The test from > 0 also rules out the -1 of a row without own scenes.
  return from > 0 && step >= from && step <= lastStep();
}

std::optional<int> RepairGameTable::cardOf(int step) const {
  if (step == lastOwnStep()) return 3;
  switch (kind(step)) {
    case K::Scan_1:
      return 0;
    case K::Sketch:
      return 1;
    case K::Sticker: {
      const StickerStep* s = sticker(step);
      if (s && s->givesCard) return 2;
      return std::nullopt;
    }
    case K::Scan_2:
      return 4;
    case K::Run:
      return 5;
    default:
      return std::nullopt;
  }
}

const RepairGameTable::StickerStep* RepairGameTable::sticker(int step) const {
  for (const auto& s : stickers)
    if (s.step == step) return &s;
  return nullptr;
}
