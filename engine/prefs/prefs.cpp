/*
 * Keeps typed values in a map in memory, backed by one SQLite table. The constructor loads the
 * rows into the map, and from then on reads use the map alone. A write goes through store(), which
 * records it in the world's trace, writes the row and then updates the map. When the database
 * cannot be opened, db_ stays null and the map serves for this run, with set() returning false.
 */
#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "engine/files/data_folder.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// These numbers are saved in the kind column, so changing one would misread rows already on disk.
enum Kind : int { kInt = 0, kFloat = 1, kText = 2 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "value)";

// Bound as a blob, so keys compare byte by byte and may hold zero bytes. SQLITE_TRANSIENT makes
// SQLite take its own copy.
void bindKey(sqlite3_stmt* st, int index, std::string_view key) {
  sqlite3_bind_blob(st, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// A statement prepared, run to completion and finalized; false and a log line on any error.
template <class Bind>
bool run(sqlite3* db, const char* sql, Bind bind) {
  // Bind fills in the parameters between prepare and step. The SQL passed in must return no rows,
  // since anything but SQLITE_DONE counts as failure.
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    log(std::string("preferences: ") + sqlite3_errmsg(db));
    return false;
  }
  bind(st);
  int rc = sqlite3_step(st);
  // Finalize comes before the check so that the statement is released on both paths; the
  // connection still holds the step's error message.
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    log(std::string("preferences: ") + sqlite3_errmsg(db));
    return false;
  }
  return true;
}

}  // namespace

Prefs::Prefs(World& world) : world_(world) {
  open();
}

Prefs::~Prefs() {
  if (db_) sqlite3_close(db_);
}

void Prefs::open() {
  const std::string& root = world_.service<DataFolder>().root();
  if (root.empty()) {
    log("preferences: no data folder; values last for this run only");
    return;
  }
  std::string folder = root + "/" + kFolder;
  std::error_code ec;
  // The error code is not checked here: if the folder is missing, the open below fails and logs
  // it.
  std::filesystem::create_directories(folder, ec);
  std::string path = folder + "/prefs.sqlite";
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    log("preferences: cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "no memory"));
    // SQLite usually hands back a connection even when opening fails, and it must be closed. The
    // message above has to be read first.
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  // Waits up to 2 seconds for a lock held by another connection before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  // WAL with a full sync: each commit reaches the disk before the write returns.
  sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  // Opening does not read the file, so one that is not a database is caught here.
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    log("preferences: unreadable store " + path + ": " + sqlite3_errmsg(db_));
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK)
    return;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* keyBytes = static_cast<const char*>(sqlite3_column_blob(st, 0));
    // The length comes from the column, as a key may contain zero bytes. An empty blob reads as a
    // null pointer, hence the "" in its place.
    std::string key(keyBytes ? keyBytes : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    switch (sqlite3_column_int(st, 1)) {
      case kInt:
        values_[key] = static_cast<int>(sqlite3_column_int64(st, 2));
        break;
      case kFloat:
        values_[key] = static_cast<float>(sqlite3_column_double(st, 2));
        break;
      case kText: {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(st, 2));
        values_[key] =
            std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
        break;
      }
      default:
        break;  // a kind this version does not know: left alone
    }
  }
  sqlite3_finalize(st);
}

int Prefs::get(std::string_view key, int fallback) const {
  // The map's std::less<> lets find() take the view without building a std::string.
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float Prefs::get(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string Prefs::get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(fallback);
}

bool Prefs::has(std::string_view key) const {
  return values_.find(key) != values_.end();
}

bool Prefs::set(std::string_view key, int value) {
  return store(key, value);
}
bool Prefs::set(std::string_view key, float value) {
  return store(key, value);
}
bool Prefs::set(std::string_view key, std::string_view value) {
  // Counted in bytes: 65536 pass, 65537 are refused before anything is traced or stored.
  if (value.size() > kMaxValueBytes) {
    log("preferences: value of " + sanitizeLogText(key.substr(0, 64)) + " over 64 KB refused");
    return false;
  }
  return store(key, std::string(value));
}

// The key limit is checked first, so a refused key leaves trace, disk and map as they were.
bool Prefs::store(std::string_view key, Value value) {
  if (key.size() > kMaxKeyBytes) {
    log("preferences: key over 256 bytes refused");
    return false;
  }
  Json shown;
  // Hands Json the value in its held type, so a number is traced as a number and not as text.
  std::visit([&](const auto& v) { shown = v; }, value);
  world_.trace().add("pref", {{"key", std::string(key)}, {"value", shown}});
  // Must run before the moves below, which empty the value. The map is updated whatever the
  // result, so a failed write still holds for this run.
  bool durable = writeRow(key, value);
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
  return durable;
}

bool Prefs::remove(std::string_view key) {
  auto it = values_.find(key);
  // An absent key counts as removed, with no trace entry and no SQL.
  if (it == values_.end()) return true;
  world_.trace().add("pref", {{"key", std::string(key)}, {"value", nullptr}});
  values_.erase(it);
  // The map has already dropped the key, even if this returns false.
  return deleteRow(key);
}

bool Prefs::writeRow(std::string_view key, const Value& value) {
  if (!db_) return false;
  // One upsert statement is one transaction: the kind and the value change together or not at all.
  return run(db_,
             "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
             "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
             [&](sqlite3_stmt* st) {
               bindKey(st, 1, key);
               if (const int* i = std::get_if<int>(&value)) {
                 sqlite3_bind_int(st, 2, kInt);
                 sqlite3_bind_int64(st, 3, *i);
               } else if (const float* f = std::get_if<float>(&value)) {
                 sqlite3_bind_int(st, 2, kFloat);
                 // A finite float widens to double exactly, so the cast on loading gives back the
                 // same float.
                 sqlite3_bind_double(st, 3, *f);
               } else {
                 const auto& s = std::get<std::string>(value);
                 sqlite3_bind_int(st, 2, kText);
                 // Text is stored as a blob too, so bytes that are not valid UTF-8 come back
                 // unchanged.
                 sqlite3_bind_blob(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
               }
             });
}

bool Prefs::deleteRow(std::string_view key) {
  if (!db_) return false;
  return run(db_, "DELETE FROM prefs WHERE key = ?1",
             [&](sqlite3_stmt* st) { bindKey(st, 1, key); });
}

}  // namespace engine
