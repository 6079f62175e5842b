/*
 * Writes a file under a temporary name and renames it into place on commit(). Two members say what
 * the object still owns: fd_ (-1 when closed) and tempPath_ (empty when there is nothing to
 * delete). Moves, commit() and abort() all keep these two up to date, which lets the destructor
 * simply call abort().
 */
#include "engine/files/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/log/log.h"

namespace engine {
namespace {

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is only durable once the folder that holds the name is synced too.
void syncFolder(const std::string& path) {
  int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

AtomicFile::AtomicFile(std::string finalPath)
    : finalPath_(std::move(finalPath)), tempPath_(finalPath_ + std::string(kSuffix)) {
  fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) fail("cannot create");
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : finalPath_(std::move(other.finalPath_)),
      tempPath_(std::move(other.tempPath_)),
      fd_(other.fd_),
      written_(other.written_),
      failed_(other.failed_),
      quiet_(other.quiet_),
      error_(std::move(other.error_)) {
  // The source must give up both, or its destructor would close the descriptor and delete the file
  // that this object now owns.
  other.fd_ = -1;
  other.tempPath_.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    // Drops this object's own unfinished file first. It also sets failed_, which the copy below
    // overwrites.
    abort();
    finalPath_ = std::move(other.finalPath_);
    tempPath_ = std::move(other.tempPath_);
    fd_ = other.fd_;
    written_ = other.written_;
    failed_ = other.failed_;
    quiet_ = other.quiet_;
    error_ = std::move(other.error_);
    other.fd_ = -1;
    other.tempPath_.clear();
  }
  return *this;
}

AtomicFile::~AtomicFile() {
  abort();
}

void AtomicFile::fail(const char* what) {
  // Only the first failure is recorded, since later ones are often its consequences.
  if (!failed_ && error_.empty()) {
    error_ = std::string(what) + " " + tempPath_ + ": " + std::strerror(errno);
    if (!quiet_) log(error_);
  }
  failed_ = true;
}

bool AtomicFile::write(std::string_view bytes) {
  if (!ok()) return false;
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write");
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
    written_ += static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFile::commit() {
  if (!ok()) {
    abort();
    return false;
  }
  if (::fsync(fd_) != 0) fail("cannot sync");
  if (::close(fd_) != 0) fail("cannot close");
  // Cleared even if close failed, so that abort() does not close the same number again.
  fd_ = -1;
  if (!failed_ && std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) fail("cannot rename");
  if (failed_) {
    abort();
    return false;
  }
  // The temporary name no longer exists; forgetting it keeps abort() from unlinking it later.
  tempPath_.clear();
  syncFolder(finalPath_);
  return true;
}

void AtomicFile::abort() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  failed_ = true;
}

}  // namespace engine
