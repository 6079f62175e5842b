#pragma once
// Scripts that drive a run: one command per line, '#' starts a comment. Each line starts with
// its time: "+S" (seconds after the previous line finished) or "@S" (seconds since the start).
//
//   @0.5 tap 512 307             a point in design units, origin bottom-left
//   +1   tap @MainScene/Start    the centre of that object on screen
//   +0   down 100 100 / move 200 100 / up
//   +0   drag 100 100 400 100 0.5
//   +0   back | shot NAME | dump | quit
//   +0   await scene name=MainScene timeout 10

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine::testing {

struct ScriptPoint {
  bool isObject = false;
  float x = 0, y = 0;  // design units
  std::string path;    // with isObject
};

struct ScriptCommand {
  enum Kind { Tap, Down, Move, Up, Drag, Back, Shot, Dump, Await, Quit } kind = Tap;
  bool absolute = false;  // "@S" rather than "+S"
  double time = 0;
  ScriptPoint a, b;           // tap, down, move: a; drag: a to b
  double duration = 0;        // drag
  std::string text;           // shot name, await event
  std::vector<std::pair<std::string, std::string>> fields;  // await KEY=VALUE
  double timeout = 10;        // await
  int line = 0;
  std::string source;         // the line as written
};

struct ScriptError {
  int line = 0;
  std::string message;
};

struct Script {
  std::vector<ScriptCommand> commands;
};

// Parses a whole script; the first bad line is the error.
std::pair<std::optional<Script>, ScriptError> parseScript(const std::string& text);

}  // namespace engine::testing
