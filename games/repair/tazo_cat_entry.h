#pragma once
// How a cat of Tazo's rescue comes in at a position marker and leaves again, chosen by the
// number the marker's name reads as.

#include <string_view>

#include "engine/math/math.h"

struct TazoCatEntry {
  engine::Vec2 startOffset;  // where the cat starts, relative to the marker
  float turnIn = 0;          // degrees about the vertical axis while coming in
  bool jump = false;         // jumps in (else slides in)
  float turnOut = 0;         // degrees about the vertical axis while leaving
  int sortingOrder = 1;

  // A marker name that is no number takes the entry of "any other number".
  static TazoCatEntry forMarker(std::string_view markerName);
};
