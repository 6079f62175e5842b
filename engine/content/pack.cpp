/*
 * Turns a pack.json manifest and the files it names into shared engine objects, kept in one table
 * of entries per manifest section. Both load paths check the manifest and point each entry at its
 * JSON description. An archive is then built in full and its source let go, while a folder keeps
 * manifest and source and builds an entry when it is first looked up. Building goes through
 * Loader, which also serves template parsing as its context, so an entry that names another builds
 * that one by recursion. Each entry keeps its value or its error, so it is built at most once.
 */
#include "engine/content/pack.h"

#include <cmath>

#include "engine/animator/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/image/image_decoder.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr size_t kMaxManifestBytes = 64u << 20;
constexpr int kMaxJsonDepth = 256;  // a template nests objects 64 deep, a few levels each
constexpr size_t kMaxJsonString = 1u << 20;
// Counted in bytes, so a name in a script with multi-byte UTF-8 characters reaches the bound with
// fewer characters.
constexpr size_t kMaxAssetNameBytes = 256;

// The position here is the slot number used for the entry tables: "clips" is 2, as is
// AssetKind::Clip. The assertion below pins the first and last asset kinds, so a change to the
// order between them has to be made in the enum and here together.
const char* const kSlotKeys[] = {"sprites",     "textures",  "clips",     "skeletons",
                                 "controllers", "materials", "templates", "scenes"};
// The manifest sections in AssetKind order, then templates and scenes.
static_assert(static_cast<int>(AssetKind::Sprite) == 0 &&
              static_cast<int>(AssetKind::Material) == 5);

// Why the text is no JSON worth parsing (nesting or a string over the bounds), checked before
// the parser sees it so that hostile nesting never reaches it.
std::optional<std::string> checkShape(std::string_view text) {
  // Tracks just nesting and strings. In [{"a": "]"}] the depth goes 1, 2, 1, 0, as the bracket
  // inside the string isn't counted. Mismatched brackets are left for the parser to refuse.
  int depth = 0;
  bool inString = false;
  size_t stringStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so \" doesn't end the string, while in \\" the
      // second backslash is the one skipped and the quote does end it.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
        if (i - stringStart > kMaxJsonString) return "a text longer than 1 MB";
      }
    } else if (c == '"') {
      inString = true;
      stringStart = i;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxJsonDepth) return "nesting deeper than " + std::to_string(kMaxJsonDepth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return std::nullopt;
}

// Objects are named by the end of their entry's path: "ui/icons/ok" gives "ok", and a name without
// a slash is kept whole.
std::string lastPart(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Bytes from 0x80 up pass, so UTF-8 names are accepted. The cast matters for this: where char is
// signed, those bytes are negative and would count as control characters.
bool validAssetName(std::string_view name) {
  if (name.empty() || name.size() > kMaxAssetNameBytes) return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

// The check comes after narrowing to float: 1e39 is a fine double but becomes infinite as a float,
// and is refused. On failure `out` may already have been overwritten, so callers must give up on
// it.
bool readNumber(const json& j, float& out) {
  if (!j.is_number()) return false;
  out = static_cast<float>(j.get<double>());
  return std::isfinite(out);
}

// Not all or nothing: x may be written even when y then fails.
bool readVec2(const json& j, Vec2& out) {
  return j.is_array() && j.size() == 2 && readNumber(j[0], out.x) && readNumber(j[1], out.y);
}

}  // namespace

// --- Loader: builds entries on demand, as the pack's TemplateContext ----------------------

class Pack::Loader : public TemplateContext {
 public:
  explicit Loader(Pack& pack) : pack_(pack) {}

  // The template parser asks for what a template names through these two calls, which lead back
  // into build(). The static casts are sound because the slot alone decides which type an entry's
  // value has.
  std::shared_ptr<void> asset(AssetKind kind, const std::string& name,
                              std::string& error) override {
    return build(static_cast<int>(kind), name, error);
  }
  TemplateRef templ(const std::string& name, std::string& error) override {
    return std::static_pointer_cast<const Template>(build(kTemplateSlot, name, error));
  }

  // An entry goes from untouched to loading, then to a value or a failure. The tests below follow
  // that: a finished value is shared, a known failure repeats its message, and an entry still
  // loading means a cycle.
  std::shared_ptr<void> build(int slot, std::string_view name, std::string& error) {
    auto& entries = pack_.entries_[slot];
    auto it = entries.find(name);
    if (it == entries.end()) {
      error = std::string("no ") + slotNoun(slot) + " named " + std::string(name);
      return nullptr;
    }
    // This reference is held across the nested builds in make(). That works because building fills
    // entries in but never adds or removes one.
    Entry& e = it->second;
    if (e.value) return e.value;
    if (e.failed) {
      error = e.error;
      return nullptr;
    }
    // If template A names B and B names A, the inner request for A finds this flag set and gets an
    // error, where it would otherwise recurse without end.
    if (e.loading) {
      error =
          std::string("the ") + slotNoun(slot) + " " + std::string(name) + " refers back to itself";
      return nullptr;
    }
    e.loading = true;
    std::string why;
    ++depth_;
    std::shared_ptr<void> value = make(slot, it->first, *e.desc, why);
    --depth_;
    e.loading = false;
    if (!value) {
      // A failure is final: later requests get the stored message without reading the file again.
      // rfind with position 0 is a prefix test, so when a template fails on a nested template, the
      // message that already starts with "template" is kept as it is.
      e.failed = true;
      // The innermost fault names its own entry; an outer one adds nothing but length.
      e.error = why.rfind(slotNoun(slot), 0) == 0
                    ? why
                    : std::string(slotNoun(slot)) + " " + it->first + ": " + why;
      error = e.error;
      return nullptr;
    }
    e.value = value;
    return value;
  }

  // The template and scene slots lie beyond the asset kinds, so they have to be handled before the
  // cast.
  static const char* slotNoun(int slot) {
    if (slot == kTemplateSlot) return "template";
    if (slot == kSceneSlot) return "scene";
    return assetKindName(static_cast<AssetKind>(slot));
  }

 private:
  // The entry's file, in a buffer of this nesting level (a skeleton's text stays intact while
  // the sprites it names are read); reused, so that big files cost no new memory each.
  const std::string* file(const json& desc, std::string& error) {
    auto it = desc.find("file");
    if (it == desc.end() || !it->is_string()) {
      error = "needs a \"file\"";
      return nullptr;
    }
    if (scratch_.size() <= depth_) scratch_.resize(depth_ + 1);
    std::string& buffer = scratch_[depth_];
    if (!pack_.source_->read(it->get<std::string>(), buffer, error)) return nullptr;
    return &buffer;
  }

  // A misspelt key such as "pixelPerUnit" fails the entry with a message, where ignoring it would
  // quietly leave the default in force.
  bool allowKeys(const json& desc, std::initializer_list<const char*> keys, std::string& error) {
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

  // Serves texture entries and also sprites that bring their own picture, so the messages say "its
  // picture" and fit both.
  std::shared_ptr<Texture> decodeTexture(const std::string& name, const json& desc,
                                         std::string& error) {
    auto bytes = file(desc, error);
    if (!bytes) return nullptr;
    auto image = ImageDecoder::decode(*bytes, pack_.limits_.maxEntryBytes);
    if (!image) {
      // file() has succeeded by now, so "file" is known to be present and a string; indexing a
      // const json with an absent key isn't allowed.
      error = "its picture " + desc["file"].get<std::string>() +
              " is no PNG or JPEG within 4096 x 4096";
      return nullptr;
    }
    bool readable = false;
    if (auto r = desc.find("readable"); r != desc.end()) {
      if (!r->is_boolean()) {
        error = "\"readable\" must be true or false";
        return nullptr;
      }
      readable = r->get<bool>();
    }
    auto texture = Texture::fromImage(std::move(*image), readable, lastPart(name));
    if (!texture) error = "its picture cannot be a texture";
    return texture;
  }

  std::shared_ptr<void> makeSprite(const std::string& name, const json& desc, std::string& error) {
    if (!allowKeys(desc, {"file", "texture", "rect", "pivot", "pixelsPerUnit", "readable"}, error))
      return nullptr;
    std::shared_ptr<Texture> texture;
    // Equal answers mean both keys or neither, and each is refused, so exactly one source is left
    // below.
    if (desc.contains("file") == desc.contains("texture")) {
      error = "needs either a \"file\" or a \"texture\"";
      return nullptr;
    }
    if (desc.contains("file")) {
      texture = decodeTexture(name, desc, error);
    } else if (!desc["texture"].is_string()) {
      error = "\"texture\" must name a texture";
    } else {
      // Going through build() means that sprites naming the same texture entry share one Texture,
      // while a sprite with a "file" gets one of its own.
      texture = std::static_pointer_cast<Texture>(
          build(static_cast<int>(AssetKind::Texture), desc["texture"].get<std::string>(), error));
    }
    if (!texture) return nullptr;
    // Without a "rect" the sprite covers the whole texture.
    Rect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    if (auto r = desc.find("rect"); r != desc.end()) {
      if (!r->is_array() || r->size() != 4 || !readNumber((*r)[0], rect.x) ||
          !readNumber((*r)[1], rect.y) || !readNumber((*r)[2], rect.width) ||
          !readNumber((*r)[3], rect.height)) {
        error = "\"rect\" must be [x, y, width, height] in pixels";
        return nullptr;
      }
      // The far edge may touch the texture's edge: with a width of 64, x 48 and width 16 reach 64
      // and pass, while width 17 reaches 65 and is refused. Empty rects are refused too.
      if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
          rect.x + rect.width > texture->width() || rect.y + rect.height > texture->height()) {
        error = "\"rect\" lies outside its texture";
        return nullptr;
      }
    }
    Vec2 pivot{0.5f, 0.5f};
    if (auto p = desc.find("pivot"); p != desc.end() && !readVec2(*p, pivot)) {
      error = "\"pivot\" must be [x, y] within the rect (0..1)";
      return nullptr;
    }
    float ppu = Sprite::kDefaultPixelsPerUnit;
    if (auto p = desc.find("pixelsPerUnit");
        p != desc.end() && (!readNumber(*p, ppu) || ppu <= 0)) {
      error = "\"pixelsPerUnit\" must be a number above 0";
      return nullptr;
    }
    auto sprite = Sprite::create(texture, rect, pivot, ppu, lastPart(name));
    if (!sprite) error = "cannot be made from its texture";
    return sprite;
  }

  // Sprites named inside skeleton and controller JSON must be in the pack too.
  SpriteResolver spriteResolver(std::string& missing) {
    // The parser just gets a null sprite, so the reason is passed out through `missing`, which
    // keeps the first one. It is captured by reference and has to outlive the resolver.
    return [this, &missing](std::string_view spriteName) -> std::shared_ptr<Sprite> {
      std::string why;
      auto sprite = std::static_pointer_cast<Sprite>(
          build(static_cast<int>(AssetKind::Sprite), spriteName, why));
      if (!sprite && missing.empty()) missing = why;
      return sprite;
    };
  }

  std::shared_ptr<void> make(int slot, const std::string& name, const json& desc,
                             std::string& error) {
    // Handled before the object check, as the template parser judges the description itself.
    // Passing *this lets it ask for the assets and templates it names.
    if (slot == kTemplateSlot || slot == kSceneSlot) {
      return TemplateParser::parse(lastPart(name), desc, *this, error, slot == kSceneSlot);
    }
    // The key checks and lookups below need an object.
    if (!desc.is_object()) {
      error = "must be described by a JSON object";
      return nullptr;
    }
    switch (static_cast<AssetKind>(slot)) {
      case AssetKind::Sprite:
        return makeSprite(name, desc, error);
      case AssetKind::Texture:
        if (!allowKeys(desc, {"file", "readable"}, error)) return nullptr;
        return decodeTexture(name, desc, error);
      case AssetKind::Clip: {
        if (!allowKeys(desc, {"file"}, error)) return nullptr;
        auto bytes = file(desc, error);
        if (!bytes) return nullptr;
        auto clip = AudioClip::fromBytes(lastPart(name), *bytes);
        if (!clip) error = "its sound " + desc["file"].get<std::string>() + " is no WAV or Ogg";
        return clip;
      }
      case AssetKind::Skeleton:
      case AssetKind::Controller: {
        if (!allowKeys(desc, {"file"}, error)) return nullptr;
        auto text = file(desc, error);
        if (!text) return nullptr;
        std::string missing;
        std::shared_ptr<void> out;
        if (static_cast<AssetKind>(slot) == AssetKind::Skeleton) {
          auto result = parseSkeletonData(*text, spriteResolver(missing));
          out = result.data;
          error = result.error;
        } else {
          auto result = parseAnimatorController(*text, spriteResolver(missing));
          out = result.controller;
          error = result.error;
        }
        // Parsing can succeed although a sprite wasn't found, so that case is turned into a
        // failure here. When parsing itself failed, its own error stays and the null falls through
        // to the return below.
        if (out && !missing.empty()) {
          error = missing;
          return nullptr;
        }
        return out;
      }
      case AssetKind::Material: {
        if (!allowKeys(desc, {"shader", "stencil", "stencilRef"}, error)) return nullptr;
        std::string shaderName = std::string(Shader::kSpriteDefault);
        if (auto s = desc.find("shader"); s != desc.end()) {
          if (!s->is_string()) {
            error = "\"shader\" must name a shader";
            return nullptr;
          }
          shaderName = s->get<std::string>();
        }
        auto shader = Shader::find(shaderName);
        if (!shader) {
          error = "unknown shader " + shaderName;
          return nullptr;
        }
        StencilMode stencil = StencilMode::None;
        if (auto s = desc.find("stencil"); s != desc.end()) {
          // A value that isn't a string becomes "", which matches no mode and ends in the same
          // error as an unknown word.
          std::string mode = s->is_string() ? s->get<std::string>() : "";
          if (mode == "mask") {
            stencil = StencilMode::Mask;
          } else if (mode == "drawInMask") {
            stencil = StencilMode::DrawInMask;
          } else if (mode != "none") {
            error = "\"stencil\" must be \"none\", \"mask\" or \"drawInMask\"";
            return nullptr;
          }
        }
        int ref = 1;
        if (auto r = desc.find("stencilRef"); r != desc.end()) {
          // The type test comes first, so 1.5 is refused before it is read as an integer. The
          // range is checked on 64 bits, before the narrowing to int could turn a huge number into
          // one that fits.
          if (!r->is_number_integer() || r->get<int64_t>() < 0 || r->get<int64_t>() > 255) {
            error = "\"stencilRef\" must be a whole number from 0 to 255";
            return nullptr;
          }
          ref = static_cast<int>(r->get<int64_t>());
        }
        return std::make_shared<Material>(lastPart(name), shader, stencil, ref);
      }
    }
    error = "of an unknown kind";
    return nullptr;
  }

  Pack& pack_;
  std::vector<std::string> scratch_;
  size_t depth_ = 0;
};

// --- Pack ---------------------------------------------------------------------------------

Pack::~Pack() = default;

namespace {

// The manifest's sections into the pack's entry tables; a reason on any fault.
std::string readManifest(const std::string& text, json& manifest, json& settings) {
  // The checks run in order of need: size before the scan, the scan before the parser, and the
  // parsed type before any key is looked up. An empty return means success.
  if (text.size() > kMaxManifestBytes) return "pack.json is larger than 64 MB";
  if (auto shape = checkShape(text)) return "pack.json: " + *shape;
  // With exceptions turned off, bad JSON comes back as a discarded value, tested on the next line.
  manifest = json::parse(text, nullptr, false);
  if (manifest.is_discarded()) return "pack.json is not valid JSON";
  if (!manifest.is_object()) return "pack.json must hold a JSON object";
  auto format = manifest.find("format");
  if (format == manifest.end() || !format->is_number_integer() ||
      format->get<int64_t>() != kPackFormat)
    return "pack.json has format " +
           (format == manifest.end() ? std::string("none") : format->dump()) +
           "; this program reads format " + std::to_string(kPackFormat);
  // Unknown sections are refused, and the known ones apart from "format" must be objects, so the
  // loaders can walk a section's items as names and descriptions without checking again.
  for (const auto& [key, value] : manifest.items()) {
    bool known = key == "format" || key == "settings";
    for (const char* k : kSlotKeys) known = known || key == k;
    if (!known) return "pack.json has an unknown section \"" + key + "\"";
    if (key != "format" && !value.is_object())
      return "pack.json: \"" + key + "\" must be a JSON object";
  }
  // A copy, so the settings remain when the manifest is dropped after an archive load.
  if (auto s = manifest.find("settings"); s != manifest.end()) settings = *s;
  return {};
}

}  // namespace

PackLoadResult Pack::fromArchive(std::string bytes, std::string name, const PackLimits& limits) {
  PackLoadResult result;
  auto fail = [&](const std::string& why) {
    result.pack.reset();
    result.error = "pack " + name + ": " + why;
    return result;
  };
  std::string error;
  auto source = ZipSource::open(std::move(bytes), limits, error);
  if (!source) return fail(error);
  auto manifestText = source->read("pack.json", error);
  // The read error is given only if the archive does list the manifest; otherwise its absence is
  // the clearer reason.
  if (!manifestText) return fail(source->contains("pack.json") ? error : "it has no pack.json");

  std::shared_ptr<Pack> pack(new Pack());
  pack->name_ = name;
  pack->limits_ = limits;
  pack->source_ = std::move(source);
  std::string why = readManifest(*manifestText, pack->manifest_, pack->settings_);
  if (!why.empty()) return fail(why);
  for (int slot = 0; slot < kSlots; ++slot) {
    auto section = pack->manifest_.find(kSlotKeys[slot]);
    if (section == pack->manifest_.end()) continue;
    for (const auto& [entryName, desc] : section->items()) {
      if (!validAssetName(entryName))
        return fail(std::string(kSlotKeys[slot]) +
                    ": a name is empty, too long or holds control characters");
      // Points into manifest_, which must stay unchanged for as long as an entry may still be
      // built from it.
      pack->entries_[slot][entryName].desc = &desc;
    }
  }
  // Everything is built now: a fault anywhere fails the load, and the archive can go.
  error = pack->loadAll();
  if (!error.empty()) return fail(error);
  // The pointers are cleared before the manifest they point into. No lookup needs them any more,
  // because loadAll has given each entry its value.
  for (auto& entries : pack->entries_)
    for (auto& [entryName, entry] : entries) entry.desc = nullptr;
  pack->manifest_ = json();
  pack->source_.reset();
  result.pack = std::move(pack);
  return result;
}

// Reads just the manifest up front. The source and the descriptions stay with the pack, so a
// broken picture or template shows when it is first looked up and doesn't fail the load.
PackLoadResult Pack::fromFolder(const std::string& folder, std::string name,
                                const PackLimits& limits) {
  PackLoadResult result;
  auto source = std::make_unique<FolderSource>(folder, limits);
  std::string error;
  auto manifestText = source->read("pack.json", error);
  if (!manifestText) {
    result.error = name + ": " + error;
    return result;
  }
  std::shared_ptr<Pack> pack(new Pack());
  pack->name_ = std::move(name);
  pack->limits_ = limits;
  pack->source_ = std::move(source);
  std::string why = readManifest(*manifestText, pack->manifest_, pack->settings_);
  if (!why.empty()) {
    result.error = pack->name_ + ": " + why;
    return result;
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    auto section = pack->manifest_.find(kSlotKeys[slot]);
    if (section == pack->manifest_.end()) continue;
    for (const auto& [entryName, desc] : section->items())
      pack->entries_[slot][entryName].desc = &desc;
  }
  result.pack = std::move(pack);
  return result;
}

// A pack with no entries or source: a lookup finds nothing and returns null.
PackLoadResult Pack::empty(std::string name) {
  PackLoadResult result;
  result.pack.reset(new Pack());
  result.pack->name_ = std::move(name);
  return result;
}

// Gives the stored value if there is one and builds the entry otherwise, which happens with folder
// packs. Failures return null and are logged at each request, not just the first; for an absent
// name the caller chooses through logAbsent.
std::shared_ptr<void> Pack::lookup(int slot, std::string_view name, bool logAbsent) {
  if (unloaded_) {
    log("pack " + name_ + " is unloaded; no " + Loader::slotNoun(slot) + " " +
        sanitizeLogText(name));
    return nullptr;
  }
  auto& entries = entries_[slot];
  auto it = entries.find(name);
  if (it == entries.end()) {
    if (logAbsent)
      log(name_ + " has no " + Loader::slotNoun(slot) + " named " + sanitizeLogText(name));
    return nullptr;
  }
  if (it->second.value) return it->second.value;
  if (it->second.failed || !it->second.desc) {
    log(name_ + ": " + it->second.error);
    return nullptr;
  }
  // A loader lasts for one request. What it builds, including the entries reached by recursion, is
  // stored in the pack, so nothing is lost with it.
  Loader loader(*this);
  std::string error;
  auto value = loader.build(slot, name, error);
  if (!value) log(name_ + ": " + error);
  return value;
}

TemplateRef Pack::findTemplate(std::string_view name) {
  return std::static_pointer_cast<const Template>(lookup(kTemplateSlot, name, true));
}

TemplateRef Pack::findScene(std::string_view name) {
  return std::static_pointer_cast<const Template>(lookup(kSceneSlot, name, true));
}

std::shared_ptr<void> Pack::asset(AssetKind kind, std::string_view name) {
  return lookup(static_cast<int>(kind), name, true);
}

// Tells whether the manifest lists the name and builds nothing, so in a folder pack a listed entry
// may still fail when it is looked up.
bool Pack::has(AssetKind kind, std::string_view name) const {
  return !unloaded_ && entries_[static_cast<int>(kind)].count(name) > 0;
}
bool Pack::hasTemplate(std::string_view name) const {
  return !unloaded_ && entries_[kTemplateSlot].count(name) > 0;
}
bool Pack::hasScene(std::string_view name) const {
  return !unloaded_ && entries_[kSceneSlot].count(name) > 0;
}

// Needs no test for an unloaded pack, as unload() empties the tables and the list comes out empty.
std::vector<std::string> Pack::templateNames() const {
  std::vector<std::string> out;
  for (const auto& [n, e] : entries_[kTemplateSlot]) out.push_back(n);
  return out;
}
std::vector<std::string> Pack::sceneNames() const {
  std::vector<std::string> out;
  for (const auto& [n, e] : entries_[kSceneSlot]) out.push_back(n);
  return out;
}
std::vector<std::string> Pack::names(AssetKind kind) const {
  std::vector<std::string> out;
  for (const auto& [n, e] : entries_[static_cast<int>(kind)]) out.push_back(n);
  return out;
}

// The slot order doesn't have to respect dependencies: a sprite builds the texture it names by
// recursion, and when the loop reaches that texture it finds the value ready. The first failure
// ends the walk.
std::string Pack::loadAll() {
  Loader loader(*this);
  std::string error;
  for (int slot = 0; slot < kSlots; ++slot)
    for (auto& [entryName, entry] : entries_[slot])
      if (!loader.build(slot, entryName, error)) return error;
  return {};
}

// Drops the pack's own hold on its objects; those shared with others live on until their last
// owner lets go. The name is kept, since lookup() still logs it when it turns down a request.
void Pack::unload() {
  for (auto& entries : entries_) entries.clear();
  manifest_ = json();
  settings_ = json();
  source_.reset();
  unloaded_ = true;
}

}  // namespace engine
