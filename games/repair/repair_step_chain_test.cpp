// Five steps strung together as a repair game strings them: each is shown under the blind,
// bound, started and played by a scripted child; each end event comes once, in order, and no
// looping sound is left behind.

#include <gtest/gtest.h>

#include "games/repair/repair_test_scene.h"

namespace {

TEST(RepairStepChain, FiveStepsEndOnceEachInOrderAndLeaveNoLoopingSound) {
  RepairTestScene s;
  ASSERT_TRUE(s.play({"Scan_1", "Spray", "Sketch", "Scan_2", "Wrench"}));
  RepairGameDouble& game = *s.game;
  auto reach = [&](int step) {
    return s.h.runUntil([&] { return game._step == step && s.stepObj(); }, 600);
  };

  ASSERT_TRUE(s.untilTouchOn());
  s.holdScanner(2.5);
  s.shot("repair_chain_0_scan_1");

  ASSERT_TRUE(reach(1));
  ASSERT_TRUE(s.untilTouchOn());
  s.sprayAll(*s.step<Repair_Spray>());
  s.shot("repair_chain_1_spray");

  ASSERT_TRUE(reach(2));
  ASSERT_TRUE(s.untilTouchOn());
  auto* sketch = s.step<Repair_Sketch>();
  s.rubBoard(*sketch->sketchGame, *sketch);
  s.shot("repair_chain_2_sketch");

  ASSERT_TRUE(reach(3));
  auto* scan = s.step<Repair_Scan_2>();
  StickerGame* board = scan->stickerGame.get();
  ASSERT_TRUE(s.h.runUntil([&] { return board->_isTouchEnable; }, 300));
  s.placeStickers(*board);
  ASSERT_TRUE(s.untilTouchOn(400));
  s.holdScanButton(*scan, 4.5);
  s.shot("repair_chain_3_scan_2");

  ASSERT_TRUE(reach(4));
  ASSERT_TRUE(s.untilTouchOn());
  s.turnNuts(*s.step<Repair_Wrench>());
  s.shot("repair_chain_4_wrench");
  ASSERT_TRUE(s.h.runUntil([&] { return game.isDone(); }, 300));
  s.h.seconds(3.0);

  std::vector<std::string> order;
  for (const auto& e : game.ended) order.push_back(e.type);
  EXPECT_EQ(order, (std::vector<std::string>{"Repair_Scan_1", "Repair_Spray", "Repair_Sketch",
                                             "Repair_Scan_2", "Repair_Wrench"}));
  for (size_t i = 0; i < game.ended.size(); ++i) EXPECT_EQ(game.ended[i].step, static_cast<int>(i));
  EXPECT_EQ(s.loopingEffects(), 0);
}

}  // namespace
