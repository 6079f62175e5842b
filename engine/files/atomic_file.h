#pragma once
// AtomicFile: a file written in pieces beside its final name ("<name>.part") and put in place
// with one rename once complete, so a reader sees the old file or the new one, never a torn one.
// Dropping it before commit() removes the temporary file.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
 public:
  static constexpr std::string_view kSuffix = ".part";

  // Opens "<finalPath>.part" for writing; check ok().
  explicit AtomicFile(std::string finalPath);
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  bool ok() const { return fd_ >= 0 && !failed_; }
  bool write(std::string_view bytes);
  // Flush, sync, rename over the final name, sync the folder. False (and the old file kept)
  // when any step fails.
  bool commit();
  void abort();
  size_t written() const { return written_; }
  // What went wrong first ("" when nothing did).
  const std::string& error() const { return error_; }
  // No log lines: for a commit finished off the main thread, whose caller logs error().
  void setQuiet() { quiet_ = true; }
  const std::string& finalPath() const { return finalPath_; }

 private:
  void fail(const char* what);

  std::string finalPath_;
  std::string tempPath_;
  int fd_ = -1;
  size_t written_ = 0;
  bool failed_ = false;
  bool quiet_ = false;
  std::string error_;
};

}  // namespace engine
