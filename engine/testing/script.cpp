/*
 * Turns script text into a list of commands and stops at the first bad line. parseScript strips
 * comments and blank lines and hands the rest to parseLine, which splits a line on whitespace and
 * eats its words from left to right. The helpers report a missing operand the same way as a
 * malformed one, because reading past the last word gives an empty string that none of them
 * accepts. Only parseScript knows line numbers, and it pairs them with the message that parseLine
 * returns.
 */
#include "engine/testing/script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace engine::testing {
namespace {

constexpr double kMaxSeconds = 1e6;  // a script line never waits longer than this

// The whole word must be a number: "12px" stops short of the end and fails. from_chars does read
// "nan" and "inf", so the isfinite test is what refuses them, while "1e400" fails as out of range.
std::optional<double> number(const std::string& s) {
  if (s.empty() || s.size() > 32) return std::nullopt;
  double v = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> seconds(const std::string& s) {
  auto v = number(s);
  if (!v || *v < 0 || *v > kMaxSeconds) return std::nullopt;
  return v;
}

// A cursor over the words of one line. Splitting on whitespace never yields an empty word, so an
// empty result from next() can only mean that the line has ended.
struct Words {
  std::vector<std::string> items;
  size_t at = 0;
  bool more() const { return at < items.size(); }
  std::string next() { return at < items.size() ? items[at++] : std::string(); }
};

// Takes one word for "@path" and two for "X Y", so the caller's next read starts right behind the
// point. A path cannot hold spaces, since the line is already split.
bool point(Words& w, ScriptPoint& out, std::string& error) {
  std::string first = w.next();
  if (first.empty()) {
    error = "expected a point: X Y or @path";
    return false;
  }
  if (first[0] == '@') {
    if (first.size() < 2) {
      error = "expected an object path after @";
      return false;
    }
    out.isObject = true;
    out.path = first.substr(1);
    return true;
  }
  auto x = number(first);
  auto y = number(w.next());
  if (!x || !y || std::fabs(*x) > 1e6 || std::fabs(*y) > 1e6) {
    error = "expected a point: X Y in design units or @path";
    return false;
  }
  out.x = static_cast<float>(*x);
  out.y = static_cast<float>(*y);
  return true;
}

std::optional<std::string> parseLine(const std::string& raw, ScriptCommand& cmd) {
  std::istringstream in(raw);
  Words w;
  for (std::string word; in >> word;) w.items.push_back(word);
  std::string when = w.next();
  // A lone "+" or "@" is too short to carry a time and is refused here.
  if (when.size() < 2 || (when[0] != '+' && when[0] != '@'))
    return "a line starts with its time: +S or @S";
  cmd.absolute = when[0] == '@';
  // The sign character is cut before the number is read, so "+-1" becomes -1 and fails as
  // negative.
  auto t = seconds(when.substr(1));
  if (!t) return "bad time '" + when + "'";
  cmd.time = *t;

  std::string verb = w.next();
  std::string error;
  if (verb == "tap" || verb == "down" || verb == "move") {
    cmd.kind = verb == "tap" ? ScriptCommand::Tap
                             : verb == "down" ? ScriptCommand::Down : ScriptCommand::Move;
    if (!point(w, cmd.a, error)) return error;
  } else if (verb == "up") {
    cmd.kind = ScriptCommand::Up;
  } else if (verb == "drag") {
    cmd.kind = ScriptCommand::Drag;
    if (!point(w, cmd.a, error) || !point(w, cmd.b, error)) return error;
    auto d = seconds(w.next());
    if (!d) return "drag needs its duration in seconds";
    cmd.duration = *d;
  } else if (verb == "back") {
    cmd.kind = ScriptCommand::Back;
  } else if (verb == "shot") {
    cmd.kind = ScriptCommand::Shot;
    cmd.text = w.next();
    if (cmd.text.empty()) return "shot needs a name";
    for (char c : cmd.text)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
        return "a shot name has letters, digits, '_', '-' and '.' only";
    // With no '/' allowed above, refusing a leading dot also rules out the names "." and "..".
    if (cmd.text[0] == '.') return "a shot name cannot start with '.'";
  } else if (verb == "dump") {
    cmd.kind = ScriptCommand::Dump;
  } else if (verb == "quit") {
    cmd.kind = ScriptCommand::Quit;
  } else if (verb == "await") {
    cmd.kind = ScriptCommand::Await;
    cmd.text = w.next();
    if (cmd.text.empty()) return "await needs an event name";
    while (w.more()) {
      std::string word = w.next();
      // "timeout" may stand before, between or after the fields, and the last one wins.
      // "timeout=3" is an ordinary field, as it is a different word.
      if (word == "timeout") {
        auto s = seconds(w.next());
        if (!s) return "timeout needs seconds";
        cmd.timeout = *s;
        continue;
      }
      // The first '=' splits, so "a=b=c" has the key "a" and the value "b=c". An empty value is
      // allowed, an empty key is not.
      size_t eq = word.find('=');
      if (eq == std::string::npos || eq == 0) return "expected KEY=VALUE, got '" + word + "'";
      cmd.fields.emplace_back(word.substr(0, eq), word.substr(eq + 1));
    }
  } else if (verb.empty()) {
    return "a command follows the time";
  } else {
    return "unknown command '" + verb + "'";
  }
  if (w.more()) return "unexpected '" + w.next() + "'";
  return std::nullopt;
}

}  // namespace

std::pair<std::optional<Script>, ScriptError> parseScript(const std::string& text) {
  Script script;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so that errors give the line's place in
    // the text.
    ++number;
    // This cuts at the first '#' wherever it stands, so no path, name or value can contain one.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    ScriptCommand cmd;
    cmd.line = number;
    cmd.source = line;
    if (auto error = parseLine(line, cmd)) return {std::nullopt, {number, *error}};
    script.commands.push_back(std::move(cmd));
  }
  return {std::move(script), {}};
}

}  // namespace engine::testing
