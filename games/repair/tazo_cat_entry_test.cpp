#include "games/repair/tazo_cat_entry.h"

#include <gtest/gtest.h>

namespace {

TEST(TazoCatEntry, MarkerNumberChoosesTheWayIn) {
  struct Case {
    const char* marker;
    engine::Vec2 offset;
    float turnIn;
    bool jump;
    float turnOut;
    int order;
  };
  const engine::Vec2 below(0, 100.f / -3.f);
  for (const Case& c : {Case{"1", {-94, 0}, 180, true, 0, 1},
                        {"8", {-94, 0}, 180, true, 0, 1},
                        {"4", {94, 0}, 0, true, 180, 1},
                        {"9", {94, 0}, 0, true, 180, 1},
                        {"6", {94, 0}, 0, true, 180, 2},
                        {"7", below, 180, false, 180, 1},
                        {"12", below, 180, false, 180, 1},
                        {"cat", below, 180, false, 180, 1},
                        {"", below, 180, false, 180, 1},
                        {"2b", below, 180, false, 180, 1}}) {
    TazoCatEntry entry = TazoCatEntry::forMarker(c.marker);
    EXPECT_EQ(entry.startOffset, c.offset) << c.marker;
    EXPECT_EQ(entry.turnIn, c.turnIn) << c.marker;
    EXPECT_EQ(entry.jump, c.jump) << c.marker;
    EXPECT_EQ(entry.turnOut, c.turnOut) << c.marker;
    EXPECT_EQ(entry.sortingOrder, c.order) << c.marker;
  }
}

}  // namespace
