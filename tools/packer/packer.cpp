/*
 * Turns source folders under root_ into finished packs: read preprocesses the JSON sources and
 * hashes the inputs, generate merges their sections into one manifest and a map of stored files,
 * and packAll writes the results to disk. A manifest entry and its stored bytes are made together
 * and joined by the path in the entry's "file". The resources become a loose folder and each pack
 * one archive, both opened with the engine's own loader as a check. When the stamp and input key
 * are unchanged, everything after read is skipped. Faults travel up as error texts, with outer
 * levels adding the place they know.
 */
#include "tools/packer/packer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/pack.h"
#include "engine/content/pack_writer.h"
#include "engine/skeleton/json_limits.h"
#include "engine/skeleton/rig_generator.h"
#include "tools/packer/board_generators.h"
#include "tools/packer/source_preprocessor.h"

namespace packer {
namespace fs = std::filesystem;

namespace {

// Entries of these sections must be objects and go through an add method that checks them. Entries
// of the plain sections below are copied into the manifest as they stand.
const char* const kAssetSections[] = {"sprites", "textures", "clips", "skeletons", "controllers"};
const char* const kPlainSections[] = {"materials", "templates", "scenes"};

bool isOneOf(const std::string& s, std::initializer_list<const char*> list) {
  for (const char* item : list)
    if (s == item) return true;
  return false;
}

std::string lastPart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes only when the bytes differ, so unchanged outputs keep their time stamps.
bool writeIfChanged(const fs::path& path, const std::string& bytes) {
  // A missing or unreadable old file counts as different and is written.
  if (auto old = readFile(path); old && *old == bytes) return true;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // The bytes go to a neighbour file that is then renamed over the target, so a run that stops
  // halfway does not leave a half-written output under the real name.
  fs::path part = path;
  part += ".part";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  }
  fs::rename(part, path, ec);
  return !ec;
}

// Takes a hex text or a list of three or four numbers. Alpha stays 1 when left out: [1, 0.5, 0]
// gives (1, 0.5, 0, 1). On failure out keeps its old value, so a default set by the caller
// survives.
bool readColor(const Value& v, engine::Color& out) {
  if (v.is_string()) {
    auto c = engine::parseHexColor(v.get<std::string>());
    if (!c) return false;
    out = *c;
    return true;
  }
  if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    c[i] = v[i].get<float>();
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

bool readSize(const Value& v, int& w, int& h) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  double a = v[0].get<double>(), b = v[1].get<double>();
  // Written as a negated "all in range", which also refuses NaN. The limits are tested before
  // rounding, so 0.6 is refused although it would round to 1, and the casts below cannot overflow.
  if (!(a >= 1 && b >= 1 && a <= PlaceholderArt::kMaxSide && b <= PlaceholderArt::kMaxSide))
    return false;
  w = static_cast<int>(std::lround(a));
  h = static_cast<int>(std::lround(b));
  return true;
}

// Lower-cases the extension so that "Car.PNG" is accepted and stored as ".png". The lambda takes
// unsigned char because tolower is undefined for negative values.
std::string extensionOf(const std::string& file) {
  std::string ext = fs::path(file).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// The name becomes a file name in the output folders, so slashes, dots and an empty name must not
// pass.
bool validPackName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

// Reads a file named by a description, relative to the source folder. The name is checked before
// it is joined to the path, and the error shows the path without root_. Callers may use
// desc["file"] as a text once this has succeeded.
std::optional<std::string> Packer::readSource(const std::string& folder, const Value& file,
                                              std::string& error) {
  if (!file.is_string() || !engine::PackSource::validName(file.get<std::string>())) {
    error = "\"file\" must be a path inside the source folder";
    return std::nullopt;
  }
  fs::path path = fs::path(root_) / folder / file.get<std::string>();
  auto bytes = readFile(path);
  if (!bytes) error = "cannot read " + (fs::path(folder) / file.get<std::string>()).string();
  return bytes;
}

// Fills out with the manifest entry and, unless the sprite is a region of a texture, puts one
// picture into files. The picture is either a source file taken byte for byte or a placeholder
// drawn from the description.
bool Packer::addSprite(const std::string& name, const Value& desc, const std::string& folder,
                       bool texture, Value& out, Files& files, std::string& error) {
  const char* kind = texture ? "textures" : "sprites";
  for (const auto& [key, value] : desc.items()) {
    bool common = isOneOf(key, {"file", "size", "color", "shape", "label", "readable"});
    bool spriteOnly = isOneOf(key, {"texture", "rect", "pivot", "pixelsPerUnit"});
    // Region and placement keys belong to sprites only: "rect" in a texture is reported as an
    // unknown key.
    if (!common && !(spriteOnly && !texture)) {
      error = "unknown key \"" + key + "\"";
      return false;
    }
  }
  out = Value::object();
  // Only keys that still matter at load time reach the manifest; size, color, shape and label are
  // used up here in drawing the placeholder.
  for (const char* key : {"texture", "rect", "pivot", "pixelsPerUnit", "readable"})
    if (desc.contains(key)) out[key] = desc[key];
  if (desc.contains("texture")) return true;  // a region of a texture: nothing to make

  std::string stored = std::string(kind) + "/" + name;
  if (desc.contains("file")) {
    auto bytes = readSource(folder, desc["file"], error);
    if (!bytes) return false;
    std::string ext = extensionOf(desc["file"].get<std::string>());
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg") {
      error = "\"file\" must be a PNG or JPEG picture";
      return false;
    }
    stored += ext;
    files[stored] = std::move(*bytes);
  } else {
    // Defaults derived from the name come first and given keys then replace them. A sprite "ui/ok"
    // is labelled "ok", while its colour comes from the whole name.
    PictureSpec params;
    params.color = PlaceholderArt::colorFor(name);
    params.label = lastPart(name);
    if (desc.contains("size") && !readSize(desc["size"], params.width, params.height)) {
      error = "\"size\" must be [width, height] in pixels, 1 to 4096";
      return false;
    }
    if (desc.contains("color") && !readColor(desc["color"], params.color)) {
      error = "\"color\" must be \"#rrggbb[aa]\" or [r, g, b(, a)]";
      return false;
    }
    if (desc.contains("shape")) {
      const Value& s = desc["shape"];
      // A shape that is not a text becomes "", which matches no branch and so ends in the error
      // below.
      std::string shape = s.is_string() ? s.get<std::string>() : "";
      if (shape == "rect")
        params.shape = Shape::Rect;
      else if (shape == "ellipse")
        params.shape = Shape::Ellipse;
      else if (shape == "frame")
        params.shape = Shape::Frame;
      else if (shape == "empty")
        params.shape = Shape::Empty;
      else {
        error = "\"shape\" must be \"rect\", \"ellipse\", \"frame\" or \"empty\"";
        return false;
      }
    }
    if (desc.contains("label")) {
      const Value& l = desc["label"];
      // false removes the label; true has no meaning here and is refused.
      if (l.is_boolean() && !l.get<bool>()) {
        params.label.clear();
      } else if (l.is_string()) {
        params.label = l.get<std::string>();
      } else {
        error = "\"label\" must be a text or false";
        return false;
      }
    }
    stored += ".png";
    files[stored] = art_.picture(params);
  }
  out["file"] = stored;
  return true;
}

// Works like addSprite for sounds: a source file is stored as it is, otherwise a WAV is
// synthesised. The manifest entry holds only the stored path, since the other keys only shape the
// placeholder.
bool Packer::addClip(const std::string& name, const Value& desc, const std::string& folder,
                     Value& out, Files& files, std::string& error) {
  for (const auto& [key, value] : desc.items())
    if (!isOneOf(key, {"file", "seconds", "sound", "frequency", "volume"})) {
      error = "unknown key \"" + key + "\"";
      return false;
    }
  std::string stored = "clips/" + name;
  if (desc.contains("file")) {
    auto bytes = readSource(folder, desc["file"], error);
    if (!bytes) return false;
    std::string ext = extensionOf(desc["file"].get<std::string>());
    if (ext != ".wav" && ext != ".ogg") {
      error = "\"file\" must be a WAV or Ogg sound";
      return false;
    }
    stored += ext;
    files[stored] = std::move(*bytes);
  } else {
    SoundSpec params;
    params.frequency = PlaceholderArt::frequencyFor(name);
    // Reads an optional number: an absent key succeeds and leaves the default in v, while a wrong
    // type or a value outside lo to hi, both ends allowed, sets the error.
    auto number = [&](const char* key, double& v, double lo, double hi) {
      if (!desc.contains(key)) return true;
      if (!desc[key].is_number() || desc[key].get<double>() < lo || desc[key].get<double>() > hi) {
        error = "\"" + std::string(key) + "\" must be a number from " + Expression::toText(lo) +
                " to " + Expression::toText(hi);
        return false;
      }
      v = desc[key].get<double>();
      return true;
    };
    // The chain stops at the first failure, so its message is not overwritten by a later one.
    if (!number("seconds", params.seconds, 0, PlaceholderArt::kMaxSeconds) ||
        !number("frequency", params.frequency, 20, 10000) || !number("volume", params.volume, 0, 1))
      return false;
    if (desc.contains("sound")) {
      std::string s = desc["sound"].is_string() ? desc["sound"].get<std::string>() : "";
      if (s == "tone")
        params.sound = Sound::Tone;
      else if (s == "noise")
        params.sound = Sound::Noise;
      else if (s == "silence")
        params.sound = Sound::Silence;
      else {
        error = "\"sound\" must be \"tone\", \"noise\" or \"silence\"";
        return false;
      }
    }
    stored += ".wav";
    files[stored] = PlaceholderArt::sound(params);
  }
  out = Value::object();
  out["file"] = stored;
  return true;
}

bool Packer::addJsonAsset(const std::string& section, const std::string& name, const Value& desc,
                          const std::string& folder, Value& out, Files& files, std::string& error) {
  bool skeleton = section == "skeletons";
  // Counts the ways the content is given. Together with the size test it demands exactly one key:
  // {"file": ..., "note": ...} counts 1 but has size 2 and is refused, as is "rig" in a
  // controller, which counts 0.
  int given = desc.contains("file") + desc.contains("data") + (skeleton && desc.contains("rig"));
  if (given != 1 || desc.size() != 1) {
    error =
        skeleton ? "give one of \"file\", \"data\" or \"rig\"" : "give one of \"file\" or \"data\"";
    return false;
  }
  std::string text;
  // A file's text is stored without being parsed here; faults inside it can first show when
  // packAll loads the finished pack.
  if (desc.contains("file")) {
    auto bytes = readSource(folder, desc["file"], error);
    if (!bytes) return false;
    text = std::move(*bytes);
  } else if (desc.contains("data")) {
    text = desc["data"].dump(1);
  } else {
    auto generated = engine::RigGenerator::generateFromDescription(desc["rig"].dump(), &error);
    if (!generated) {
      error = "rig: " + error;
      return false;
    }
    text = std::move(*generated);
  }
  std::string stored = section + "/" + name + ".json";
  files[stored] = std::move(text);
  out = Value::object();
  out["file"] = stored;
  return true;
}

// Merges one section of one source file into the manifest. Several files may add to the same
// section, but a name may appear only once across the folder, so the result never depends on which
// file came last.
bool Packer::addSection(const std::string& section, const Value& entries, const std::string& folder,
                        const std::string& file, Value& manifest, Files& files,
                        std::string& error) {
  if (!entries.is_object()) {
    error = file + ": \"" + section + "\" must be an object of names";
    return false;
  }
  if (section == "settings") {
    for (const auto& [key, value] : entries.items()) {
      // Asking for "settings" creates it as null, in which contains finds nothing; the assignment
      // below then turns it into an object.
      if (manifest["settings"].contains(key)) {
        error = file + ": the setting " + key + " is given twice";
        return false;
      }
      manifest["settings"][key] = value;
    }
    return true;
  }
  // An ordered JSON object keeps its keys in a vector, so adding another key to the manifest could
  // move this entry and leave the reference dangling. Nothing in the loop may add one.
  Value& out = manifest[section];
  if (out.is_null()) out = Value::object();
  for (const auto& [name, desc] : entries.items()) {
    if (out.contains(name)) {
      error = file + ": " + section + " " + name + " is given twice in " + folder;
      return false;
    }
    std::string why;
    bool ok = true;
    Value entry;
    bool asset = std::find(std::begin(kAssetSections), std::end(kAssetSections), section) !=
                 std::end(kAssetSections);
    if (asset && !desc.is_object()) {
      why = "must be described by an object";
      ok = false;
    } else if (section == "sprites" || section == "textures") {
      ok = addSprite(name, desc, folder, section == "textures", entry, files, why);
    } else if (section == "clips") {
      ok = addClip(name, desc, folder, entry, files, why);
    } else if (section == "skeletons" || section == "controllers") {
      ok = addJsonAsset(section, name, desc, folder, entry, files, why);
    } else {
      // Plain sections land here unchecked, which is why generate must refuse unknown section
      // names first.
      entry = desc;
    }
    if (!ok) {
      error = file + ": " + section + " " + name + ": " + why;
      return false;
    }
    out[name] = std::move(entry);
  }
  return true;
}

// Loads the folder's sources and computes the key that tells whether its output is still current.
// A missing folder gives no sources and no error.
std::optional<Sources> Packer::read(const std::string& folder, std::string& error) {
  fs::path base = fs::path(root_) / folder;
  std::vector<std::string> sources;
  std::vector<std::string> everything;  // every file of the folder, for the key
  std::error_code ec;
  if (!fs::exists(base)) base.clear();  // no such folder: an empty pack
  // With an empty base the iterator's constructor sets ec, so both this condition and the error
  // test after the loop look at base first.
  for (fs::recursive_directory_iterator it(base, ec), end; !base.empty() && !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string rel = fs::relative(it->path(), root_).generic_string();
    everything.push_back(rel);
    if (it->path().extension() != ".json") continue;
    bool asset = false;
    // JSON under a folder named "assets", at any depth below base, is not a source of sections. It
    // still counts for the key, since a description can name it as its "file".
    for (const auto& part : fs::relative(it->path(), base)) asset = asset || part == "assets";
    if (!asset) sources.push_back(rel);
  }
  if (ec && !base.empty()) {
    error = folder + ": cannot list the folder";
    return std::nullopt;
  }
  // Directory order is unspecified; sorting keeps the manifest's order, and the fault reported
  // first, the same from run to run.
  std::sort(sources.begin(), sources.end());

  Sources out;
  // One preprocessor serves all sources, so its filesRead covers the includes of the whole folder,
  // but each source starts with a fresh scope and sees no variables of another.
  SourcePreprocessor preprocessor(root_);
  for (const auto& source : sources) {
    Scope scope;
    auto value = preprocessor.load(source, scope, error);
    if (!value) return std::nullopt;
    if (!value->is_object()) {
      error = source + ": a source file holds an object of sections";
      return std::nullopt;
    }
    out.files.emplace_back(source, std::move(*value));
  }
  // What the output depends on: the folder's files and every file an include read.
  std::set<std::string> inputs(everything.begin(), everything.end());
  inputs.insert(preprocessor.filesRead().begin(), preprocessor.filesRead().end());
  uint64_t key = 14695981039346656037ull;
  auto mixIn = [&](std::string_view bytes) {
    // The FNV-1a step, xor and then multiply. Unsigned overflow simply wraps, so the result is
    // well defined.
    for (unsigned char c : bytes) key = (key ^ c) * 1099511628211ull;
    key = (key ^ 0xff) * 1099511628211ull;  // a separator, so "ab"+"c" differs from "a"+"bc"
  };
  for (const auto& input : inputs) {
    // The name is mixed in as well as the bytes, so renaming a file changes the key even when its
    // content stays the same.
    mixIn(input);
    mixIn(readFile(fs::path(root_) / input).value_or(std::string()));
  }
  // Sixteen hex digits and the closing null.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
  out.key = hex;
  return out;
}

// Builds the pack in memory and writes nothing to disk. The first fault ends it, and the partly
// filled manifest and files are dropped.
std::optional<Files> Packer::generate(const std::string& folder, const Sources& sources,
                                      std::string& error) {
  Value manifest = Value::object();
  manifest["format"] = engine::kPackFormat;
  Files files;
  for (const auto& [source, value] : sources.files) {
    for (const auto& [section, entries] : value.items()) {
      bool known = section == "settings" ||
                   std::find(std::begin(kAssetSections), std::end(kAssetSections), section) !=
                       std::end(kAssetSections) ||
                   std::find(std::begin(kPlainSections), std::end(kPlainSections), section) !=
                       std::end(kPlainSections);
      if (!known) {
        error = source + ": unknown section \"" + section + "\"";
        return std::nullopt;
      }
      if (!addSection(section, entries, folder, source, manifest, files, error))
        return std::nullopt;
    }
  }
  // Runs once all sources are merged, so it works on the whole folder's manifest and not on one
  // file's part.
  if (!BoardGenerators::expand(manifest, files, error)) {
    error = folder + ": " + error;
    return std::nullopt;
  }
  // Dumped last, so that changes made by the expansion are in the stored manifest.
  files["pack.json"] = manifest.dump(1);
  return files;
}

// The plain route for one folder, without the key. packAll calls the two steps itself because it
// compares the key between them.
std::optional<Files> Packer::build(const std::string& folder, std::string& error) {
  auto sources = read(folder, error);
  if (!sources) return std::nullopt;
  return generate(folder, *sources, error);
}

// Takes the directories directly under "packs"; loose files are ignored and a missing folder gives
// an empty list. Names are not checked here but in packOne, so that a bad one is reported.
std::vector<std::string> Packer::packNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(root_) / "packs", ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_directory()) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An empty stamp turns the key files off: everything is built again and no key is stored.
bool Packer::packAll(const std::string& out, std::string& error, const std::string& stamp) {
  // What each output was built from, so that an unchanged pack is not built again.
  fs::path keyDir = fs::path(out) / ".keys";
  auto fresh = [&](const std::string& name, const std::string& key, const fs::path& output) {
    // The output must exist as well, or a deleted output with its key still in place would never
    // be rebuilt.
    if (stamp.empty() || !fs::exists(output)) return false;
    auto old = readFile(keyDir / name);
    return old && *old == stamp + " " + key;
  };
  // Called only after an output is checked and written, so unchanged sources that failed are
  // built, and their fault reported, again next time. If storing the key fails, the cost is just
  // another build.
  auto remember = [&](const std::string& name, const std::string& key) {
    if (!stamp.empty()) writeIfChanged(keyDir / name, stamp + " " + key);
  };
  // Every pack is tried, so that one broken pack (someone's work in progress) names itself
  // and the others are still built; the run fails when any did.
  std::vector<std::string> faults;
  std::error_code ec;
  std::vector<fs::path> stale;

  // The resources: a folder, checked by loading every entry from it.
  fs::path resourceDir = fs::path(out) / "resources";
  auto packResources = [&](std::string& why) {
    auto sources = read("resources", why);
    if (!sources) return false;
    // The sources are read before this test because the key comes from them, so a preprocessing
    // fault is reported on every run.
    if (fresh("resources", sources->key, resourceDir / "pack.json")) return true;
    auto resources = generate("resources", *sources, why);
    if (!resources) return false;
    for (const auto& [name, bytes] : *resources)
      if (!writeIfChanged(resourceDir / name, bytes)) {
        why = "cannot write " + (resourceDir / name).string();
        return false;
      }
    // Finds files the new build did not produce, such as the picture of a removed sprite. They are
    // collected first and removed afterwards, because deleting during the walk could disturb the
    // iterator.
    for (fs::recursive_directory_iterator it(resourceDir, ec), end; !ec && it != end;
         it.increment(ec))
      if (it->is_regular_file() &&
          !resources->count(fs::relative(it->path(), resourceDir).generic_string()))
        stale.push_back(it->path());
    for (const auto& p : stale) fs::remove(p, ec);
    auto loaded = engine::Pack::fromFolder(resourceDir.string(), "resources");
    // An empty text means success both from opening and from loading every entry.
    std::string fault = loaded ? loaded.pack->loadAll() : loaded.error;
    if (!fault.empty()) {
      why = "content/resources: " + fault;
      return false;
    }
    remember("resources", sources->key);
    return true;
  };
  if (std::string why; !packResources(why)) faults.push_back(why);

  // The packs: one archive each, where the content server's "aos/" address leads. A broken
  // pack keeps its last good archive.
  fs::path packDir = fs::path(out) / "packs" / "aos";
  std::set<std::string> kept;
  auto packOne = [&](const std::string& name, std::string& why) {
    if (!validPackName(name)) {
      why = "content/packs/" + name + ": a pack's name is lower-case letters, digits and _";
      return false;
    }
    // Marked before anything can fail, so the clean-up at the end does not delete the archive of a
    // pack that is broken right now.
    kept.insert(name);
    auto sources = read("packs/" + name, why);
    if (!sources) return false;
    if (fresh(name, sources->key, packDir / name)) return true;
    auto files = generate("packs/" + name, *sources, why);
    if (!files) return false;
    engine::PackWriter writer;
    for (auto& [file, bytes] : *files) {
      std::string ext = extensionOf(file);
      // The flag is false for PNG, JPEG and Ogg, whose bytes are already compressed, and true for
      // the rest, such as JSON and WAV. The bytes are moved out, so files must not be used after
      // this loop.
      writer.add(file, std::move(bytes),
                 ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".ogg");
    }
    std::string archive = writer.finish(&why);
    if (archive.empty()) {
      why = "content/packs/" + name + ": " + why;
      return false;
    }
    // The archive is opened from memory before it touches the disk, unlike the resources, which
    // are written first and then checked as a folder.
    auto check = engine::Pack::fromArchive(archive, name);
    if (!check) {
      why = "content/packs/" + name + ": " + check.error;
      return false;
    }
    if (!writeIfChanged(packDir / name, archive)) {
      why = "cannot write " + (packDir / name).string();
      return false;
    }
    remember(name, sources->key);
    return true;
  };
  for (const auto& name : packNames())
    if (std::string why; !packOne(name, why)) faults.push_back(why);

  // The list still holds the resource files removed above. From here it collects archives whose
  // pack no longer has a source folder.
  stale.clear();
  for (fs::directory_iterator it(packDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && !kept.count(it->path().filename().string()))
      stale.push_back(it->path());
  for (const auto& p : stale) fs::remove(p, ec);

  error.clear();
  // One fault per line, the resources first and then the packs in name order; main splits the text
  // at the line breaks again.
  for (const auto& fault : faults) error += (error.empty() ? "" : "\n") + fault;
  return faults.empty();
}

}  // namespace packer
