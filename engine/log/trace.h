#pragma once
// The trace: what the system did, as events with fields, for tests, scripts and people who
// watch a run without pixels. Every event carries the game time and frame it happened in.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Insertion order is kept, so a trace line reads "t", "frame", "ev", then the fields.
using Json = nlohmann::ordered_json;

class Trace {
 public:
  Trace();
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // The trace events go to while this one lives (the newest trace made).
  static Trace& current();

  // Adds {"t", "frame", "ev", ...fields}. Fields must be a JSON object (or null).
  void add(std::string_view ev, Json fields = Json::object());

  void setNow(double gameSeconds, uint64_t frame) {
    now_ = gameSeconds;
    frame_ = frame;
  }

  // The events kept in memory: the newest ones, from absolute index firstIndex() on.
  const std::vector<Json>& events() const { return events_; }
  size_t firstIndex() const { return dropped_; }
  size_t totalCount() const { return dropped_ + events_.size(); }
  // Keeps at most about this many events in memory (the file keeps them all), so a long
  // session in a window does not grow without end. 0: keep everything (tests).
  void setMemoryLimit(size_t events) { memoryLimit_ = events; }
  // Events with this name whose fields include every given field with an equal value.
  std::vector<Json> find(std::string_view ev, const Json& match = Json::object()) const;
  size_t count(std::string_view ev, const Json& match = Json::object()) const;
  static bool matches(const Json& event, std::string_view ev, const Json& match);

  // Called for every event as it is added (the script player awaits on this).
  using Listener = std::function<void(const Json&)>;
  int addListener(Listener fn);
  void removeListener(int id);

  // Every event as one JSON line to this file from now on (and those so far); empty closes.
  bool openFile(const std::string& path);
  void clear() { events_.clear(); }

 private:
  std::vector<Json> events_;
  size_t dropped_ = 0;
  size_t memoryLimit_ = 0;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;
  double now_ = 0;
  uint64_t frame_ = 0;
  std::FILE* file_ = nullptr;
  Trace* previous_ = nullptr;
};

}  // namespace engine
