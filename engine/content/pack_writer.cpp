/*
 * Collects named byte strings and turns them into one zip archive held in memory. add queues
 * entries in files_, and finish hands them to libzip in that order, closes the archive into a
 * buffer source and reads that buffer back as a string. files_ is not emptied, so a later finish
 * writes the same entries again.
 */
#include "engine/content/pack_writer.h"

#include <zip.h>

#include <cstdio>

namespace engine {

void PackWriter::add(std::string name, std::string bytes, bool compress) {
  files_.push_back({std::move(name), std::move(bytes), compress});
}

std::string PackWriter::finish(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::string();
  };
  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
  if (!buffer) return fail(zip_error_strerror(&zerr));
  zip_source_keep(buffer);  // outlives zip_close, which writes into it
  zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr);
  if (!za) {
    zip_source_free(buffer);
    return fail(zip_error_strerror(&zerr));
  }
  for (const auto& f : files_) {
    // The last argument, 0, leaves the bytes owned by files_. libzip does not copy them but reads
    // them in zip_close, so files_ must stay unchanged until then.
    zip_source_t* data = zip_source_buffer(za, f.bytes.data(), f.bytes.size(), 0);
    zip_int64_t index = data ? zip_file_add(za, f.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    // zip_file_add takes over the source only on success, so a failed add frees it here. A name
    // added twice also ends here, as no overwrite flag is passed.
    if (index < 0) {
      if (data) zip_source_free(data);
      std::string why = zip_strerror(za);
      zip_discard(za);
      zip_source_free(buffer);
      return fail("cannot add " + f.name + ": " + why);
    }
    auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(za, i, f.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
    // 1980-01-01 00:00, the first time a zip can say.
    zip_file_set_dostime(za, i, 0, (1 << 5) | 1, 0);
  }
  // A successful zip_close frees the archive too. After a failure it still exists, so its message
  // is copied before zip_discard destroys it.
  if (zip_close(za) != 0) {
    std::string why = zip_strerror(za);
    zip_discard(za);
    zip_source_free(buffer);
    return fail(why);
  }
  std::string out;
  if (zip_source_open(buffer) == 0) {
    zip_source_seek(buffer, 0, SEEK_END);
    zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    if (size > 0) {
      out.resize(static_cast<size_t>(size));
      if (zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(size)) != size) out.clear();
    }
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  if (out.empty()) return fail("cannot read the written archive back");
  return out;
}

}  // namespace engine
