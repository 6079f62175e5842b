/*
 * Gives the bytes of named files from a zip archive held in memory or from a folder on disk, under
 * one name rule. For a zip, open() walks the archive's directory once and turns it into entries_,
 * a map from name to index and size, or refuses the pack; read() then sizes its buffer from that
 * map and checks the data against it. A folder gets no such pass: names, sizes and file types are
 * checked anew on each call.
 */
#include "engine/content/pack_source.h"

#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <set>

namespace engine {

bool PackSource::validName(std::string_view name, size_t maxNameBytes) {
  if (name.empty() || name.size() > maxNameBytes || name.front() == '/') return false;
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
  // count as below 0x20 and get accented names refused.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return false;
  size_t start = 0;
  // The `<=` lets a trailing slash be seen: for "a/" start ends up at 2, the size, and the empty
  // last part is refused. A doubled slash, as in "a//b", fails the same way.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string_view part = name.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// --- ZipSource ----------------------------------------------------------------------------

namespace {

std::string zipErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

}  // namespace

// zip_discard() closes the archive without writing anything back. It runs before the members are
// destroyed, so bytes_, which the archive reads from, still exists.
ZipSource::~ZipSource() {
  if (archive_) zip_discard(static_cast<zip_t*>(archive_));
}

std::unique_ptr<ZipSource> ZipSource::open(std::string bytes, const PackLimits& limits,
                                           std::string& error) {
  if (bytes.size() > limits.maxArchiveBytes) {
    error = "the pack is larger than " + std::to_string(limits.maxArchiveBytes) + " bytes";
    return nullptr;
  }
  // A zip file starts with a local header ("PK\3\4") or, when empty, the end record.
  if (bytes.size() < 22 || bytes.compare(0, 2, "PK") != 0) {
    error = "not a pack: the file is no zip archive";
    return nullptr;
  }
  std::unique_ptr<ZipSource> source(new ZipSource());
  // The bytes move to their final place first: the zip source made below points into bytes_
  // without copying, and its 0 argument leaves ownership here. bytes_ must stay unchanged while
  // the archive is open.
  source->bytes_ = std::move(bytes);
  source->limits_ = limits;
  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* src =
      zip_source_buffer_create(source->bytes_.data(), source->bytes_.size(), 0, &zerr);
  if (!src) {
    error = std::string("cannot read the pack: ") + zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    return nullptr;
  }
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
  if (!za) {
    int code = zip_error_code_zip(&zerr);
    error = code == ZIP_ER_NOZIP    ? "not a pack: the file is no zip archive"
            : code == ZIP_ER_EXISTS ? "the pack holds a file name twice"
                                    : "damaged pack: " + zipErrorText(code);
    // Opening takes over src on success; on failure it still has to be freed here.
    zip_source_free(src);
    zip_error_fini(&zerr);
    return nullptr;
  }
  zip_error_fini(&zerr);
  // From here on the destructor closes the archive, so the early returns below need no cleanup.
  source->archive_ = za;

  zip_int64_t count = zip_get_num_entries(za, 0);
  if (count < 0 || static_cast<uint64_t>(count) > limits.maxEntries) {
    error = "the pack holds more than " + std::to_string(limits.maxEntries) + " files";
    return nullptr;
  }
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 ||
        !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE) ||
        !(st.valid & ZIP_STAT_COMP_SIZE)) {
      error = "damaged pack: entry " + std::to_string(i) + " cannot be read";
      return nullptr;
    }
    std::string name = st.name;
    // Skipped before the name check, which would refuse the trailing slash. A name ending in "/"
    // that claims a size goes on to that check and fails.
    if (!name.empty() && name.back() == '/' && st.size == 0) continue;  // a folder entry
    if (!validName(name, limits.maxNameBytes)) {
      error =
          "the pack holds a file with a forbidden name (absolute, \"..\", or control "
          "characters)";
      return nullptr;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      error = "the pack's file " + name + " is encrypted";
      return nullptr;
    }
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
        st.comp_method != ZIP_CM_DEFLATE) {
      error = "the pack's file " + name + " uses an unsupported compression";
      return nullptr;
    }
    if (st.size > limits.maxEntryBytes) {
      error = "the pack's file " + name + " is larger than " +
              std::to_string(limits.maxEntryBytes) + " bytes";
      return nullptr;
    }
    // A compressed size of 0 is caught before the division. The division drops the fraction: at
    // the default limit of 200, 2097152 bytes packed into 10000 give 209 and are refused, while
    // 10450 give 200 and pass.
    if (st.size > limits.ratioFloorBytes &&
        (st.comp_size == 0 || st.size / st.comp_size > limits.maxRatio)) {
      error = "the pack's file " + name + " expands more than " + std::to_string(limits.maxRatio) +
              " times";
      return nullptr;
    }
    total += st.size;
    if (total > limits.maxTotalBytes) {
      error =
          "the pack's files add up to more than " + std::to_string(limits.maxTotalBytes) + " bytes";
      return nullptr;
    }
    if (!source->entries_.emplace(name, Entry{static_cast<uint64_t>(i), st.size}).second) {
      error = "the pack holds the file " + name + " twice";
      return nullptr;
    }
  }
  return source;
}

bool ZipSource::read(std::string_view name, std::string& out, std::string& error) {
  auto it = entries_.find(name);
  if (it == entries_.end()) {
    error = "the pack has no file " + std::string(name);
    return false;
  }
  zip_t* za = static_cast<zip_t*>(archive_);
  zip_file_t* f = zip_fopen_index(za, it->second.index, 0);
  if (!f) {
    error = "damaged pack: cannot open " + std::string(name);
    return false;
  }
  // The size comes from the checked directory; a file that holds more or less than it says,
  // or whose checksum fails at its end, is damaged.
  out.resize(it->second.size);
  zip_int64_t got = it->second.size ? zip_fread(f, out.data(), out.size()) : 0;
  char extra = 0;
  // One byte more is asked for: 0 is the proper end, where libzip has also compared the checksum,
  // 1 means surplus data and -1 a fault. An entry listed with 10 bytes but holding 7 gives got = 7
  // and fails without this read.
  zip_int64_t more = got == static_cast<zip_int64_t>(out.size()) ? zip_fread(f, &extra, 1) : -1;
  zip_fclose(f);
  if (got != static_cast<zip_int64_t>(out.size()) || more != 0) {
    error = "damaged pack: " + std::string(name) + " is truncated or corrupt";
    return false;
  }
  return true;
}

// --- FolderSource -------------------------------------------------------------------------

bool FolderSource::contains(std::string_view name) const {
  if (!validName(name, limits_.maxNameBytes)) return false;
  struct stat st;
  std::string path = root_ + "/" + std::string(name);
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderSource::read(std::string_view name, std::string& out, std::string& error) {
  if (!validName(name, limits_.maxNameBytes)) {
    error = "forbidden file name " + std::string(name);
    return false;
  }
  std::string path = root_ + "/" + std::string(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "no file " + path;
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > limits_.maxEntryBytes) {
    error = path + " is larger than " + std::to_string(limits_.maxEntryBytes) + " bytes";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  out.resize(static_cast<size_t>(st.st_size));
  // Asking for exactly the size stat() gave makes a file that has since shrunk, or that could not
  // be opened, fail here; an empty file reads 0 bytes and succeeds.
  if (!in.read(out.data(), static_cast<std::streamsize>(out.size()))) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace engine
