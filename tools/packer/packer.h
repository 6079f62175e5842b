#pragma once
// Packer: turns the content sources (content/, described in content/README.md) into what the
// program loads: one pack archive per folder of content/packs/ (written to
// OUT/packs/aos/<name>, where the content server's address leads) and the resources folder
// (OUT/resources/). Placeholder sprites, textures, clips and rigs are generated; every output
// is then loaded back through the program's own loader, so an unknown component type or
// field, a reference to a missing asset or object, or a value of the wrong type fails the
// build with the loader's message. The same sources give byte-identical output.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/packer/expression.h"
#include "tools/packer/placeholder_art.h"

namespace packer {

// One pack's files as they go into its archive or folder: name -> bytes.
using Files = std::map<std::string, std::string>;

// A pack's sources read and expanded, before anything is generated, and a key of every file
// they came from: the same key, the same output.
struct Sources {
  std::vector<std::pair<std::string, Value>> files;  // source path, its expanded JSON
  std::string key;
};

class Packer {
 public:
  Packer(std::string contentRoot, const PlaceholderArt& art)
      : root_(std::move(contentRoot)), art_(art) {}

  // The source folder (below the content root, e.g. "packs/repairtobbe") as a pack's files;
  // none with `error` naming the file and the place.
  std::optional<Files> build(const std::string& folder, std::string& error);
  std::optional<Sources> read(const std::string& folder, std::string& error);
  std::optional<Files> generate(const std::string& folder, const Sources& sources,
                                std::string& error);

  // Everything below the content root into `out`; false with `error` naming every broken
  // pack, one a line (the others are built all the same).
  // Outputs whose bytes did not change are not touched; outputs of sources that went are
  // removed. A pack whose sources and packer are as at the last run is not built again
  // (`stamp` names this packer build; empty: always build).
  bool packAll(const std::string& out, std::string& error, const std::string& stamp = {});

  // The packs packAll found (folder names of content/packs), sorted.
  std::vector<std::string> packNames() const;

 private:
  bool addSection(const std::string& section, const Value& entries, const std::string& folder,
                  const std::string& file, Value& manifest, Files& files, std::string& error);
  bool addSprite(const std::string& name, const Value& desc, const std::string& folder,
                 bool texture, Value& out, Files& files, std::string& error);
  bool addClip(const std::string& name, const Value& desc, const std::string& folder, Value& out,
               Files& files, std::string& error);
  bool addJsonAsset(const std::string& section, const std::string& name, const Value& desc,
                    const std::string& folder, Value& out, Files& files, std::string& error);
  std::optional<std::string> readSource(const std::string& folder, const Value& file,
                                        std::string& error);

  std::string root_;
  const PlaceholderArt& art_;
};

}  // namespace packer
