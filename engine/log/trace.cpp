#include "engine/log/trace.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
Trace* g_current = nullptr;
}

Trace::Trace() : previous_(g_current) {
  g_current = this;
}

Trace::~Trace() {
  openFile("");
  if (g_current == this) g_current = previous_;
}

Trace& Trace::current() {
  if (g_current) return *g_current;
  // Code that runs with no world (a tool, a unit test of a leaf module) still has a trace.
  // Made only then: making it registers it as the newest trace, which must not displace a
  // world's trace that already exists.
  static Trace fallback;
  return fallback;
}

void Trace::add(std::string_view ev, Json fields) {
  Json event = {{"t", now_}, {"frame", frame_}, {"ev", ev}};
  if (fields.is_object())
    for (auto& [key, value] : fields.items()) event[key] = std::move(value);
  if (file_) {
    std::string line = event.dump(-1, ' ', false, Json::error_handler_t::replace);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
  }
  events_.push_back(std::move(event));
  if (memoryLimit_ > 0 && events_.size() > memoryLimit_) {
    size_t drop = events_.size() / 2;
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(drop));
    dropped_ += drop;
  }
  if (listeners_.empty()) return;
  // Listeners may add or remove listeners while they run.
  auto snapshot = listeners_;
  const Json& added = events_.back();
  Json copy = added;
  for (auto& [id, fn] : snapshot) {
    bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                  [id = id](const auto& l) { return l.first == id; });
    if (stillThere) fn(copy);
  }
}

bool Trace::matches(const Json& event, std::string_view ev, const Json& match) {
  auto it = event.find("ev");
  if (it == event.end() || *it != ev) return false;
  if (!match.is_object()) return true;
  for (const auto& [key, value] : match.items()) {
    auto field = event.find(key);
    if (field == event.end()) return false;
    if (*field == value) continue;
    // Scripts give every value as text: "3" matches 3, "true" matches true.
    if (value.is_string() && !field->is_string() && field->dump() == value.get<std::string>())
      continue;
    return false;
  }
  return true;
}

std::vector<Json> Trace::find(std::string_view ev, const Json& match) const {
  std::vector<Json> out;
  for (const auto& e : events_)
    if (matches(e, ev, match)) out.push_back(e);
  return out;
}

size_t Trace::count(std::string_view ev, const Json& match) const {
  return static_cast<size_t>(std::count_if(events_.begin(), events_.end(),
                                           [&](const Json& e) { return matches(e, ev, match); }));
}

int Trace::addListener(Listener fn) {
  listeners_.emplace_back(nextListener_, std::move(fn));
  return nextListener_++;
}

void Trace::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

bool Trace::openFile(const std::string& path) {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (path.empty()) return true;
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return false;
  for (const auto& e : events_) {
    std::string line = e.dump(-1, ' ', false, Json::error_handler_t::replace);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
  }
  return true;
}

}  // namespace engine
