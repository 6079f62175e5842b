/*
 * Maps plain names to files in one folder and reads, replaces or removes them. Each operation goes
 * through pathOf(), which checks the name and then calls root(), so the folder is created and
 * swept the first time a valid name is used. Writes are left to AtomicFile. ownsRoot_ marks a
 * folder made here, the only kind that is deleted with its contents.
 */
#include "engine/files/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/log/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNameBytes = 255;

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string makeTemporaryRoot() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "rumo-data-XXXXXX").string();
  // mkdtemp() replaces the six X characters in place, so pattern holds the real folder name
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace

DataFolder::DataFolder(World&) {}

DataFolder::~DataFolder() {
  if (ownsRoot_ && !root_.empty()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

void DataFolder::setRoot(std::string path) {
  if (ownsRoot_ && !root_.empty()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  root_ = std::move(path);
  ownsRoot_ = false;
  // Makes the next root() call create and sweep the new folder. An empty path leads to a fresh
  // temporary one.
  ready_ = false;
}

const std::string& DataFolder::root() {
  if (ready_) return root_;
  if (root_.empty()) {
    root_ = makeTemporaryRoot();
    ownsRoot_ = !root_.empty();
    if (root_.empty()) log("no temporary data folder could be made");
  }
  std::error_code ec;
  fs::create_directories(root_, ec);
  if (ec) log("cannot create the data folder " + root_ + ": " + ec.message());
  ready_ = true;
  removeStaleParts();
  return root_;
}

void DataFolder::removeStaleParts() {
  std::error_code ec;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    // Only regular files directly in the folder go; a subfolder with such a name stays.
    if (endsWith(name, AtomicFile::kSuffix) && it->is_regular_file(ec)) {
      std::error_code removeError;
      fs::remove(it->path(), removeError);
    }
  }
}

bool DataFolder::validName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes || name == ".") return false;
  // Wider than the parent folder alone: "a..b" is refused too.
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control
    // character without this cast.
    auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
  }
  // The temporary files of writes in progress are the folder's own.
  return !endsWith(name, AtomicFile::kSuffix);
}

std::optional<std::string> DataFolder::pathOf(std::string_view name) {
  if (!validName(name)) {
    // The name may hold line breaks or control characters, so it is cleaned before it reaches the
    // log.
    log("refused data-folder name: " + sanitizeLogText(name));
    return std::nullopt;
  }
  const std::string& folder = root();
  if (folder.empty()) return std::nullopt;
  return folder + "/" + std::string(name);
}

bool DataFolder::exists(std::string_view name) {
  auto path = pathOf(name);
  if (!path) return false;
  std::error_code ec;
  return fs::is_regular_file(*path, ec);
}

std::optional<std::string> DataFolder::readAll(std::string_view name) {
  auto path = pathOf(name);
  if (!path) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    log("cannot read " + *path);
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An empty file sets a fail bit on bytes, not on in, so it is returned as "" while a missing
  // file gives nullopt.
  if (in.bad()) {
    log("cannot read " + *path);
    return std::nullopt;
  }
  return std::move(bytes).str();
}

std::optional<AtomicFile> DataFolder::beginWrite(std::string_view name) {
  auto path = pathOf(name);
  if (!path) return std::nullopt;
  AtomicFile file(*path);
  if (!file.ok()) return std::nullopt;
  // The file is moved out, and the emptied local deletes nothing when it is destroyed.
  return file;
}

bool DataFolder::writeAll(std::string_view name, std::string_view bytes) {
  auto file = beginWrite(name);
  if (!file) return false;
  // If write() fails, commit() is skipped and the destructor of file removes the temporary file.
  return file->write(bytes) && file->commit();
}

bool DataFolder::remove(std::string_view name) {
  auto path = pathOf(name);
  if (!path) return false;
  std::error_code ec;
  // Without this check fs::remove would also delete an empty subfolder.
  if (!fs::is_regular_file(*path, ec)) return false;
  return fs::remove(*path, ec);
}

}  // namespace engine
