// Where the steps' shared content comes from: the built "repair_common" holds every asset the
// steps load by bare name, and direct play finds the same names under "Game/Repair/Common/".

#include "games/repair/repair_common_assets.h"

#include <gtest/gtest.h>

#include "games/repair/repair_test_scene.h"

namespace {

using Kind = RepairCommonAssets::Kind;

// Calls directPath alone, so it needs neither a scene nor a pack. The Shower row covers the
// dropped ".png" ending, and the Sketch row a template that lies outside "Prefabs".
TEST(RepairCommonAssets, DirectPlayPathsFollowTheStepsFolders) {
  struct Case {
    const char* folder;
    Kind kind;
    const char* name;
    const char* path;
  };
  for (const Case& c : {
           Case{"Scan_1", Kind::Prefab, "wumi_spine",
                "Game/Repair/Common/Scan_1/Prefabs/wumi_spine"},
           Case{"Scan_1", Kind::Sprite, "scan_arrow", "Game/Repair/Common/Scan_1/scan_arrow"},
           Case{"Scan_1", Kind::Clip, "narr_scan_1", "Game/Repair/Common/Scan_1/Sound/narr_scan_1"},
           Case{"Sketch", Kind::FolderPrefab, "sketch_bg", "Game/Repair/Common/Sketch/sketch_bg"},
           Case{"Shower", Kind::Sprite, "rumo_3_c_1.png", "Game/Repair/Common/Shower/rumo_3_c_1"},
           Case{"Wrench", Kind::Sprite, "brix_4_a_1", "Game/Repair/Common/Wrench/brix_4_a_1"},
       })
    EXPECT_EQ(RepairCommonAssets::directPath(c.folder, c.kind, c.name), c.path);
}

// A missing name is reported and the loops go on, so one run lists all the gaps. Only a missing
// pack stops the test, because the loops dereference it.
TEST(RepairCommonAssets, TheBuiltPackHoldsEveryAssetTheStepsLoad) {
  RepairTestScene s;
  ASSERT_TRUE(s.common);
  for (const char* name : {"wumi_spine", "scan_2_button", "sketch_bg"})
    EXPECT_TRUE(s.common->hasTemplate(name)) << name;
  for (const char* name : {"scan_arrow", "brix_4_a_1", "brix_4_a_2", "brix_4_a_3"})
    EXPECT_TRUE(s.common->has(engine::AssetKind::Sprite, name)) << name;
  for (const char* name :
       {"snd_scan1_good", "snd_scan1_good2", "snd_scan1_down", "narr_scan_1",
        "scan2_snd_scanner_down", "scan2_snd_scanner_good", "scan2_snd_scanner_good2",
        "narr_scan_2_1", "narr_1_tazo", "narr_scan_2_2", "narr_sketch", "snd_spray", "narr_spray",
        "narr_wrench"})
    EXPECT_TRUE(s.common->has(engine::AssetKind::Clip, name)) << name;
}

TEST(RepairCommonAssets, WithoutThePackAStepGoesOnWithoutItsAssets) {
  RepairTestScene s;
  // RepairCommonAssets looks the pack up in its constructor, so the entry has to be gone before
  // the step is played.
  s.util.bundleDict.erase(RepairCommonAssets::kPackName);
  int ends = 0;
  ASSERT_TRUE(s.play({"Scan_1"}));
  auto* scan = s.step<Repair_Scan_1>();
  scan->endRepairEvent_Scane_1.add([&] { ++ends; });
  EXPECT_FALSE(scan->wumiSpine);
  // at() throws for an unknown key, so this also demands that the clip's name is still registered,
  // with an empty clip behind it.
  EXPECT_FALSE(scan->_soundDict.at("narr_scan_1"));
  // The constructor writes this line, so a count of one also shows that the step built its assets
  // just once.
  EXPECT_EQ(
      s.h.trace().count("log", {{"text", "Repair_Scan_1: the pack repair_common is not loaded"}}),
      1u);
  ASSERT_TRUE(s.untilTouchOn());
  s.holdScanner(2.5);
  ASSERT_TRUE(s.h.runUntil([&] { return ends > 0; }, 300)) << "the scan still plays through";
  EXPECT_EQ(s.sounds("narr_scan_1"), 0u);
}

}  // namespace
