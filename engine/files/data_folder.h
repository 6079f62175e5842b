#pragma once
// DataFolder: the program's own folder on disk (downloaded packs, pictures, preferences). Files
// are addressed by a single name, never a path, so nothing read from a server or a pack can
// reach outside the folder. Every write replaces the old file whole or not at all.

#include <optional>
#include <string>
#include <string_view>

#include "engine/files/atomic_file.h"
#include "engine/scene/world.h"

namespace engine {

class DataFolder : public Service {
 public:
  explicit DataFolder(World& world);
  ~DataFolder() override;

  // The folder to use (the app's --data). Until set, a private temporary folder stands in and
  // is removed with the world, so tests need no set-up.
  void setRoot(std::string path);
  // Created on first use; stale temporary files of an interrupted write are removed then.
  const std::string& root();

  // One path component: not empty, no "/", "\\", "..", NUL or control character, at most 255
  // bytes, and not a temporary file's name.
  static bool validName(std::string_view name);
  // The full path of a valid name (whether or not the file exists).
  std::optional<std::string> pathOf(std::string_view name);

  bool exists(std::string_view name);
  std::optional<std::string> readAll(std::string_view name);
  // Written to "<name>.part", flushed, synced and renamed over the old file; on any failure the
  // old file stays as it was and the temporary file goes.
  bool writeAll(std::string_view name, std::string_view bytes);
  // For a caller that writes in pieces (a download): commit() puts it in place.
  std::optional<AtomicFile> beginWrite(std::string_view name);
  bool remove(std::string_view name);

 private:
  void removeStaleParts();

  std::string root_;
  bool ready_ = false;
  bool ownsRoot_ = false;  // a temporary stand-in, removed with the world
};

}  // namespace engine
