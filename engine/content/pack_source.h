#pragma once
// PackSource: where the files of a pack come from. A downloaded pack is a zip archive, outside
// input: its whole directory is checked when it opens (entry count, names, sizes, compression
// ratio, encryption) and each read is bounded and verified, so no entry can make the loader
// read outside the archive, allocate without bound or accept damaged bytes. The app's own
// resources are a folder; their names are checked the same way, so none leads outside it.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct PackLimits {
  size_t maxArchiveBytes = 512u << 20;  // the pack file itself
  size_t maxEntries = 20000;
  size_t maxEntryBytes = 64u << 20;    // one file, uncompressed
  size_t maxTotalBytes = 1024u << 20;  // every file, uncompressed
  // Uncompressed / compressed, for entries over ratioFloorBytes (small files may shrink more).
  size_t maxRatio = 200;
  size_t ratioFloorBytes = 1u << 20;
  size_t maxNameBytes = 255;
};

class PackSource {
 public:
  virtual ~PackSource() = default;
  // A file's bytes into `out` (its capacity reused), or false with `error` set (absent,
  // damaged, over a limit).
  virtual bool read(std::string_view name, std::string& out, std::string& error) = 0;
  std::optional<std::string> read(std::string_view name, std::string& error) {
    std::string out;
    if (!read(name, out, error)) return std::nullopt;
    return out;
  }
  virtual bool contains(std::string_view name) const = 0;

  // A name inside a pack: relative, "/"-separated, no "." or ".." part, no "\\", NUL or control
  // character, not empty, at most maxNameBytes.
  static bool validName(std::string_view name, size_t maxNameBytes = 255);
};

// A zip archive held in memory.
class ZipSource : public PackSource {
 public:
  // None, with `error` set, when the bytes are no zip archive or its directory breaks a limit.
  static std::unique_ptr<ZipSource> open(std::string bytes, const PackLimits& limits,
                                         std::string& error);
  ~ZipSource() override;

  using PackSource::read;
  bool read(std::string_view name, std::string& out, std::string& error) override;
  bool contains(std::string_view name) const override {
    return entries_.find(name) != entries_.end();
  }

 private:
  struct Entry {
    uint64_t index = 0;
    uint64_t size = 0;
  };
  ZipSource() = default;

  std::string bytes_;
  void* archive_ = nullptr;  // zip_t
  std::map<std::string, Entry, std::less<>> entries_;
  PackLimits limits_;
};

// A folder on disk.
class FolderSource : public PackSource {
 public:
  explicit FolderSource(std::string root, PackLimits limits = {})
      : root_(std::move(root)), limits_(limits) {}
  using PackSource::read;
  bool read(std::string_view name, std::string& out, std::string& error) override;
  bool contains(std::string_view name) const override;
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  PackLimits limits_;
};

}  // namespace engine
