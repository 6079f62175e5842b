#pragma once
// PackWriter: writes a pack archive (zip). The same files in the same order give the same
// bytes: every entry carries one fixed time stamp and no other metadata, so the packer's
// output is byte-identical for the same sources.

#include <string>
#include <utility>
#include <vector>

namespace engine {

class PackWriter {
 public:
  // `compress` deflates the file (text); pictures and sounds already compressed are stored.
  void add(std::string name, std::string bytes, bool compress = true);
  // The archive's bytes, or an empty string (and `error` set) when libzip fails.
  std::string finish(std::string* error = nullptr);

 private:
  struct File {
    std::string name;
    std::string bytes;
    bool compress;
  };
  std::vector<File> files_;
};

}  // namespace engine
