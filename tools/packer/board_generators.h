#pragma once
// BoardGenerators: the content of the shared boards written once and derived, not typed in by
// hand for every game. Two directives may stand anywhere in a pack's templates; they start with
// "@" because they are expanded after the sources (a "$" key is the source language's), once
// the pack's pictures are made:
//
//   {"@checkGrid": {"cover": "dark", "centre": [512, 307], "spacing": [40, 40], "alpha": 0.5}}
//     a scratch board's checkInfo: one point per spacing cell of the cover texture "dark" (of
//     this pack), centred at `centre` in the board's space, wherever the cover's pixel under
//     the point has at least `alpha` (default 0.5); columns left to right, rows top to bottom.
//
//   {"@stickerBoard": {"stickers": ["wheel", "door"], "outlines": [[600, 400], [800, 380]],
//                      "outlineSuffix": "_line", "tray": {"position": [400, 90],
//                      "size": [700, 120], "color": "#f0e6d2"}, "orderInLayer": 10}}
//     a sticker board's four records: the stickers spread evenly over the tray plate, each
//     copy with the sticker's sprite, each outline the sprite named sticker + suffix (default
//     "_line") at its place on the silhouette. Sorting orders from the base: plate, outlines
//     +1, tray +2, copies +10. Its keys merge into the enclosing object (the component's).
//
// Faults (an unknown key, a missing or unreadable cover, a grid without a point, lists of
// different lengths) fail the build with a message naming the place.

#include <map>
#include <optional>
#include <string>

#include "engine/image/image.h"
#include "engine/math/math.h"
#include "tools/packer/expression.h"

namespace packer {

// One pack's files as they go into its archive: name -> bytes (packer.h has the same).
using Files = std::map<std::string, std::string>;

class BoardGenerators {
 public:
  struct GridSpec {
    engine::Vec2 centre;   // of the cover, in the board's space
    engine::Vec2 spacing;  // design units between points; the board's debug sprite's size
    float alpha = 0.5f;    // a pixel at least this opaque gets a point
  };
  // The checkInfo record of a cover picture (bottom row first); none when no point falls on it.
  static std::optional<Value> checkGrid(const engine::Image& cover, const GridSpec& params);

  // The four records of a sticker board from its description; none with `error`.
  static std::optional<Value> stickerBoard(const Value& desc, std::string& error);

  // Every directive in the manifest's templates expanded, covers read from `files`; false with
  // `error` on the first fault.
  static bool expand(Value& manifest, const Files& files, std::string& error);
};

}  // namespace packer
