/*
 * Replaces the directive objects in a manifest's templates with the records derived from them. The
 * public entry copies the templates and walks each one depth first, carrying a readable path that
 * goes in front of the messages. A directive found on the way is checked, handed to its generator,
 * then overwritten or merged in place. The grid generator samples the alpha of a decoded cover;
 * the sticker generator works from its description alone. Failure travels up as a false or empty
 * result with the reason in a shared error text, and the first one ends the walk with the manifest
 * unchanged.
 */
#include "tools/packer/board_generators.h"

#include <cmath>

#include "engine/image/image_decoder.h"

namespace packer {
namespace {

// Takes exactly two numbers that are still finite as floats. `out` may already be overwritten when
// this returns false, so callers use it only on success.
bool readVec2(const Value& v, engine::Vec2& out) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  out = {v[0].get<float>(), v[1].get<float>()};
  return std::isfinite(out.x) && std::isfinite(out.y);
}

Value vec2(engine::Vec2 v) {
  return Value::array({v.x, v.y});
}

// Catches a misspelt key, which would otherwise be ignored and leave a default in force. Required
// keys are not checked here, and `desc` must already be known to be an object.
bool onlyKeys(const Value& desc, std::initializer_list<const char*> keys, std::string& error) {
  for (const auto& [key, value] : desc.items()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) {
      error = "unknown key \"" + key + "\"";
      return false;
    }
  }
  return true;
}

// The cover's picture: the PNG the packer made or took for texture `name` of this pack.
std::optional<engine::Image> coverPicture(const Value& manifest, const Files& files,
                                          const std::string& name, std::string& error) {
  const Value* entry = nullptr;
  // The manifest is const, so each key has to be tested before it is indexed: indexing a const
  // object does not create a missing key.
  if (manifest.contains("textures") && manifest["textures"].contains(name))
    entry = &manifest["textures"][name];
  if (!entry || !entry->contains("file") || !(*entry)["file"].is_string()) {
    error = "the cover " + name + " is not a texture of this pack";
    return std::nullopt;
  }
  auto file = files.find((*entry)["file"].get<std::string>());
  // A file missing from `files` and bytes that cannot be decoded both come out as an empty
  // picture, with the same message.
  auto picture = file == files.end() ? std::nullopt : engine::ImageDecoder::decode(file->second);
  if (!picture) error = "the cover " + name + " cannot be read as a picture";
  return picture;
}

bool expandCheckGrid(const Value& desc, const Value& manifest, const Files& files, Value& out,
                     std::string& error) {
  if (!desc.is_object()) {
    error = "holds an object";
    return false;
  }
  if (!onlyKeys(desc, {"cover", "centre", "spacing", "alpha"}, error)) return false;
  BoardGenerators::GridSpec params;
  if (!desc.contains("cover") || !desc["cover"].is_string()) {
    error = "\"cover\" names a texture of the pack";
    return false;
  }
  if (!desc.contains("centre") || !readVec2(desc["centre"], params.centre)) {
    error = "\"centre\" must be [x, y]: where the board puts the cover's centre";
    return false;
  }
  // At least 1 pixel per cell keeps the grid from having more points than the cover has pixels.
  // `checkGrid` itself accepts any spacing above 0.
  if (!desc.contains("spacing") || !readVec2(desc["spacing"], params.spacing) ||
      !(params.spacing.x >= 1.f && params.spacing.y >= 1.f)) {
    error = "\"spacing\" must be [w, h] of at least 1: the size of the board's debug sprite";
    return false;
  }
  if (desc.contains("alpha")) {
    const Value& a = desc["alpha"];
    // Zero is refused because the test is `>=`: a fully transparent pixel would then get a point
    // too. 1 is allowed and asks for a byte of 255.
    if (!a.is_number() || !(a.get<float>() > 0.f && a.get<float>() <= 1.f)) {
      error = "\"alpha\" must be a number above 0, at most 1";
      return false;
    }
    params.alpha = a.get<float>();
  }
  auto cover = coverPicture(manifest, files, desc["cover"].get<std::string>(), error);
  if (!cover) return false;
  // An empty result also covers a spacing wider or higher than the cover, which leaves no column
  // or no row to sample.
  auto grid = BoardGenerators::checkGrid(*cover, params);
  if (!grid) {
    error = "no point of the grid falls on an opaque pixel of " + desc["cover"].get<std::string>() +
            ": the board would end on the first stroke";
    return false;
  }
  out = std::move(*grid);
  return true;
}

// Walks a template value; each directive object is replaced by what it generates.
bool walk(Value& v, const Value& manifest, const Files& files, std::string& where,
          std::string& error) {
  if (v.is_array()) {
    for (size_t i = 0; i < v.size(); ++i) {
      // Builds the path shown in messages, such as "templates
      // Sketch.components[0].SketchGame.checkInfo". Each level makes its own string, so siblings
      // do not see one another's suffix.
      std::string at = where + "[" + std::to_string(i) + "]";
      if (!walk(v[i], manifest, files, at, error)) return false;
    }
    return true;
  }
  if (!v.is_object()) return true;
  if (v.contains("@checkGrid")) {
    // The whole object is replaced by the grid, so a key standing beside the directive would be
    // lost without a word.
    if (v.size() != 1) {
      error = where + ": \"@checkGrid\" stands alone in its object";
      return false;
    }
    // Generated into a local first: the description lives inside `v`, and assigning to `v`
    // destroys it.
    Value grid;
    if (!expandCheckGrid(v["@checkGrid"], manifest, files, grid, error)) {
      error = where + ": @checkGrid: " + error;
      return false;
    }
    v = std::move(grid);
    return true;
  }
  if (v.contains("@stickerBoard")) {
    auto records = BoardGenerators::stickerBoard(v["@stickerBoard"], error);
    if (!records) {
      error = where + ": @stickerBoard: " + error;
      return false;
    }
    // The directive goes before its records are merged, so that it does not stay in the packed
    // template as an ordinary key.
    v.erase("@stickerBoard");
    for (auto& [key, value] : records->items()) {
      // A record written by hand beside the directive is an error, not an override, since either
      // choice would silently drop one of the two.
      if (v.contains(key)) {
        error = where + ": @stickerBoard makes " + key + ", which is given beside it";
        return false;
      }
      v[key] = value;
    }
  }
  // Runs after the merge, so the object's other keys are still searched for directives, and the
  // generated records are passed through as well.
  for (auto& [key, value] : v.items()) {
    std::string at = where + "." + key;
    if (!walk(value, manifest, files, at, error)) return false;
  }
  return true;
}

}  // namespace

// Samples the cover once per cell, at the cell's centre. An 8 x 6 cover with a spacing of 2 x 2
// gives 4 columns of 3 points. The result holds the first point and the flags but not the spacing,
// so the board has to step by the same spacing to hit the same places.
std::optional<Value> BoardGenerators::checkGrid(const engine::Image& cover, const GridSpec& params) {
  if (cover.empty() || !(params.spacing.x > 0.f && params.spacing.y > 0.f)) return std::nullopt;
  const float w = static_cast<float>(cover.width), h = static_cast<float>(cover.height);
  // Rounds down, so a strip narrower than a cell gets no points. The grid is anchored at the top
  // left, which puts that strip at the right and the bottom: a width of 40 with a spacing of 15
  // gives columns at 7.5 and 22.5 and leaves the last 10 pixels out.
  const int columns = static_cast<int>(w / params.spacing.x);
  const int rows = static_cast<int>(h / params.spacing.y);
  // The first point: the centre of the top-left cell, in the board's space.
  const engine::Vec2 start{params.centre.x - w / 2.f + params.spacing.x / 2.f,
                           params.centre.y + h / 2.f - params.spacing.y / 2.f};
  Value checkArr = Value::array();
  bool any = false;
  for (int i = 0; i < columns; ++i) {
    Value arr = Value::array();
    for (int j = 0; j < rows; ++j) {
      // The cover pixel under the point, the cover's bottom-left being pixel (0, 0).
      int px = static_cast<int>(params.spacing.x * (static_cast<float>(i) + 0.5f));
      // Rows run downwards while the picture's rows are stored from the bottom, hence the
      // subtraction from the height: with a height of 6 and a spacing of 2 the rows read pixels 5,
      // 3 and 1.
      int py = static_cast<int>(h - params.spacing.y * (static_cast<float>(j) + 0.5f));
      // Keeps the index inside the picture should float rounding land on the width or height
      // itself.
      px = std::min(std::max(px, 0), cover.width - 1);
      py = std::min(std::max(py, 0), cover.height - 1);
      // Four bytes per pixel with alpha last. The cast comes first so that the product is computed
      // in size_t, not int. With a threshold of 0.5, a byte of 127 (0.498) fails and 128 (0.502)
      // passes.
      float alpha = cover.rgba[(static_cast<size_t>(py) * cover.width + px) * 4 + 3] / 255.f;
      bool point = alpha >= params.alpha;
      any = any || point;
      arr.push_back(point);
    }
    checkArr.push_back(Value{{"arr", std::move(arr)}});
  }
  if (!any) return std::nullopt;
  return Value{{"startPosition", vec2(start)}, {"checkArr", std::move(checkArr)}};
}

// Checks the description before building, except for the outlines' coordinates, which are read in
// the loop below. Nothing partial is returned: the records are put together in the last statement.
std::optional<Value> BoardGenerators::stickerBoard(const Value& desc, std::string& error) {
  if (!desc.is_object()) {
    error = "holds an object";
    return std::nullopt;
  }
  if (!onlyKeys(desc, {"stickers", "outlines", "outlineSuffix", "tray", "orderInLayer"}, error))
    return std::nullopt;
  const Value* stickers = desc.contains("stickers") ? &desc["stickers"] : nullptr;
  if (!stickers || !stickers->is_array() || stickers->empty()) {
    error = "\"stickers\" lists the stickers' sprite names";
    return std::nullopt;
  }
  for (const auto& s : *stickers)
    if (!s.is_string() || s.get<std::string>().empty()) {
      error = "\"stickers\" lists the stickers' sprite names";
      return std::nullopt;
    }
  const Value* outlines = desc.contains("outlines") ? &desc["outlines"] : nullptr;
  // Outlines are matched to stickers by index, so stickers without a place on the board have to
  // come last in the list.
  if (!outlines || !outlines->is_array() || outlines->size() > stickers->size()) {
    error = "\"outlines\" gives [x, y] per sticker that can be placed, no more than the stickers";
    return std::nullopt;
  }
  std::string suffix = "_line";
  if (desc.contains("outlineSuffix")) {
    if (!desc["outlineSuffix"].is_string()) {
      error = "\"outlineSuffix\" must be a text";
      return std::nullopt;
    }
    suffix = desc["outlineSuffix"].get<std::string>();
  }
  int order = 0;
  if (desc.contains("orderInLayer")) {
    if (!desc["orderInLayer"].is_number_integer()) {
      error = "\"orderInLayer\" must be a whole number";
      return std::nullopt;
    }
    order = desc["orderInLayer"].get<int>();
  }
  const Value* tray = desc.contains("tray") ? &desc["tray"] : nullptr;
  engine::Vec2 trayPosition, traySize;
  // The order of the tests matters: the type is settled before any key is looked up. The message
  // below replaces whatever `onlyKeys` wrote.
  if (!tray || !tray->is_object() || !onlyKeys(*tray, {"position", "size", "color"}, error) ||
      !tray->contains("position") || !readVec2((*tray)["position"], trayPosition) ||
      !tray->contains("size") || !readVec2((*tray)["size"], traySize)) {
    error = "\"tray\" gives the plate's \"position\" and \"size\" (and may give \"color\")";
    return std::nullopt;
  }

  Value start = Value::array(), move = Value::array(), end = Value::array();
  // At least 1, since an empty list was refused above, so the division below is defined.
  const float n = static_cast<float>(stickers->size());
  for (size_t i = 0; i < stickers->size(); ++i) {
    const std::string name = (*stickers)[i].get<std::string>();
    // Evenly over the plate: the middle of the i-th of n equal parts.
    engine::Vec2 at{
        trayPosition.x - traySize.x / 2.f + traySize.x * (static_cast<float>(i) + 0.5f) / n,
        trayPosition.y};
    start.push_back(Value{{"sprite", name}, {"position", vec2(at)}});
    move.push_back(Value{{"sprite", name}});
    // A sticker past the end of the outlines still gets its place on the tray and its copy, but no
    // entry here.
    if (i < outlines->size()) {
      engine::Vec2 place;
      if (!readVec2((*outlines)[i], place)) {
        error = "outline " + std::to_string(i) + " must be [x, y]";
        return std::nullopt;
      }
      end.push_back(Value{{"sprite", name + suffix}, {"position", vec2(place)}});
    }
  }
  Value bottom{{"position", vec2(trayPosition)}, {"size", vec2(traySize)}, {"orderInLayer", order}};
  // The colour is handed on as given, without a check; without one the record has no such key.
  if (tray->contains("color")) bottom["color"] = (*tray)["color"];
  return Value{{"bottomInfo", std::move(bottom)},
               {"startInfo", Value{{"infoList", std::move(start)}, {"orderInLayer", order + 2}}},
               {"moveInfo", Value{{"infoList", std::move(move)}, {"orderInLayer", order + 10}}},
               {"endInfo", Value{{"infoList", std::move(end)}, {"orderInLayer", order + 1}}}};
}

// A manifest without templates is left as it is and counts as success.
bool BoardGenerators::expand(Value& manifest, const Files& files, std::string& error) {
  if (!manifest.contains("templates")) return true;
  // Read apart, so that a cover is looked up in the manifest as it stands.
  Value templates = manifest["templates"];
  for (auto& [name, node] : templates.items()) {
    std::string where = "templates " + name;
    if (!walk(node, manifest, files, where, error)) return false;
  }
  // Written back only after every template succeeded, so a caller that gets false still holds the
  // manifest it passed in.
  manifest["templates"] = std::move(templates);
  return true;
}

}  // namespace packer
