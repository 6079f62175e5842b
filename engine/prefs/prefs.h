#pragma once
// Prefs: the stored preferences (sound switch, consent, cached notices, pack versions). Each
// value is an int, a float or a text under a key. Every write is committed to SQLite in the
// data folder before the call returns, so a process killed a moment later keeps it; there is
// no separate save step to forget.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/scene/world.h"

struct sqlite3;

namespace engine {

class Prefs : public Service {
 public:
  static constexpr size_t kMaxKeyBytes = 256;
  static constexpr size_t kMaxValueBytes = 64 * 1024;
  // The subfolder of the data folder, apart from pack and picture names.
  static constexpr const char* kFolder = "preferences";

  explicit Prefs(World& world);
  ~Prefs() override;

  // A key stored with another type reads as the fallback.
  int get(std::string_view key, int fallback) const;
  float get(std::string_view key, float fallback) const;
  std::string get(std::string_view key, std::string_view fallback) const;
  std::string get(std::string_view key, const char* fallback) const {
    return get(key, std::string_view(fallback));
  }

  // False when the key or value is over its limit (nothing changes) or the disk refused the
  // write (the value still holds for this run).
  bool set(std::string_view key, int value);
  bool set(std::string_view key, float value);
  bool set(std::string_view key, std::string_view value);
  bool set(std::string_view key, const char* value) { return set(key, std::string_view(value)); }

  bool has(std::string_view key) const;
  bool remove(std::string_view key);
  // Kept for callers that ask for a save: every write is already on disk.
  void save() {}

 private:
  using Value = std::variant<int, float, std::string>;
  void open();
  bool store(std::string_view key, Value value);
  bool writeRow(std::string_view key, const Value& value);
  bool deleteRow(std::string_view key);

  World& world_;
  std::map<std::string, Value, std::less<>> values_;
  sqlite3* db_ = nullptr;
};

}  // namespace engine
