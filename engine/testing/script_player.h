#pragma once
// Plays a parsed script against a world, one step before each frame: feeds touches and the
// back key to the input, takes screenshots, dumps the tree and awaits trace events.

#include <functional>
#include <optional>
#include <string>

#include "engine/input/input.h"
#include "engine/testing/script.h"

namespace engine::testing {

class ScriptPlayer {
 public:
  enum class State { Running, Done, Failed, Quit };

  ScriptPlayer(World& world, Script script);

  // Runs every command that is due; call before each frame.
  State beforeFrame();
  State state() const { return state_; }
  const std::string& error() const { return error_; }

  // Where an object is on screen, in design units (default: its world position). The
  // renderer installs one that gives the centre of the object's drawn rectangle.
  using Locator = std::function<std::optional<Vec2>(SceneObject&)>;
  void setLocator(Locator locator) { locator_ = std::move(locator); }
  // Takes a screenshot named NAME; false when none could be written.
  void setScreenshot(std::function<bool(const std::string&)> shot) { shot_ = std::move(shot); }

  // The tree of every root with names, active flags and world positions (what `dump` traces).
  static Json dumpTree(const World& world);

 private:
  double clock() const;
  bool execute(const ScriptCommand& cmd);  // false: the command is still running
  std::optional<Vec2> screenPoint(const ScriptPoint& p);
  void fail(const ScriptCommand& cmd, const std::string& message);

  World& world_;
  Input& input_;
  Script script_;
  size_t next_ = 0;
  double lineDoneAt_ = 0;
  State state_ = State::Running;
  std::string error_;
  Locator locator_;
  std::function<bool(const std::string&)> shot_;

  // The command in progress (a drag or an await).
  bool busy_ = false;
  double busySince_ = 0;
  size_t traceFrom_ = 0;
  Vec2 dragFrom_, dragTo_;
};

}  // namespace engine::testing
