/*
 * Plays a script one command at a time. beforeFrame waits until the current line is due, notes it
 * in the trace and calls execute, which returns false while a drag or an await needs more frames.
 * busy_ carries such a command over to the next call, and next_ moves on only once it has
 * finished. A failure or a quit ends the run through state_, whatever commands remain.
 */
#include "engine/testing/script_player.h"

#include <algorithm>

#include "engine/log/log.h"

namespace engine::testing {

// The player keeps references to the world and its input service, so both must outlive it.
ScriptPlayer::ScriptPlayer(World& world, Script script)
    : world_(world), input_(world.service<Input>()), script_(std::move(script)) {}

// Unscaled time keeps the script running while the game is paused with a time scale of 0.
double ScriptPlayer::clock() const { return world_.time().unscaledTime(); }

// Callers in execute return true after this: the command is over, and the changed state_ ends the
// loop in beforeFrame.
void ScriptPlayer::fail(const ScriptCommand& cmd, const std::string& message) {
  state_ = State::Failed;
  error_ = "script line " + std::to_string(cmd.line) + ": " + message;
  log(error_);
}

// Resolves a point when its command runs, so an object is found where it is at that moment. Only
// object points can give nullopt: when the path finds nothing, the object is inactive in its
// hierarchy, or the locator has no place for it.
std::optional<Vec2> ScriptPlayer::screenPoint(const ScriptPoint& p) {
  Vec2 design{p.x, p.y};
  if (p.isObject) {
    SceneObject* o = world_.findPath(p.path);
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    auto located = locator_ ? locator_(*o) : std::optional<Vec2>(Input::worldToDesign(o->position().xy()));
    if (!located) return std::nullopt;
    design = *located;
  }
  return input_.worldToScreen(Input::designToWorld(design));
}

Json ScriptPlayer::dumpTree(const World& world) {
  // A lambda cannot name itself, so it receives itself as the first argument in order to recurse.
  auto node = [](auto&& self, const SceneObject& o) -> Json {
    Vec3 p = o.position();
    Json j = {{"name", o.name()}, {"active", o.activeSelf()}, {"pos", {p.x, p.y, p.z}}};
    if (o.childCount() > 0) {
      Json children = Json::array();
      for (size_t i = 0; i < o.childCount(); ++i) children.push_back(self(self, *o.child(i)));
      j["children"] = std::move(children);
    }
    return j;
  };
  Json tree = Json::array();
  for (const auto& r : world.keptRoots()) tree.push_back(node(node, *r));
  for (const auto& r : world.sceneRoots()) tree.push_back(node(node, *r));
  return tree;
}

bool ScriptPlayer::execute(const ScriptCommand& cmd) {
  switch (cmd.kind) {
    case ScriptCommand::Tap:
    case ScriptCommand::Down:
    case ScriptCommand::Move: {
      auto at = screenPoint(cmd.a);
      if (!at) {
        fail(cmd, "no active object at " + cmd.a.path);
        return true;
      }
      if (cmd.kind == ScriptCommand::Move) {
        input_.pointerMove(0, *at);
      } else {
        input_.pointerDown(0, *at);
        // Both events go in before the same frame; the input spreads them over two, so the press
        // is seen first.
        if (cmd.kind == ScriptCommand::Tap) input_.pointerUp(0, *at);
      }
      return true;
    }
    case ScriptCommand::Up:
      input_.pointerUp(0);
      return true;
    case ScriptCommand::Drag: {
      // The first call fixes both ends, so a drag does not follow objects that move later. A zero
      // duration finishes right here, which keeps the division below from ever seeing 0.
      if (!busy_) {
        auto a = screenPoint(cmd.a);
        auto b = screenPoint(cmd.b);
        if (!a || !b) {
          fail(cmd, "no active object at " + (a ? cmd.b.path : cmd.a.path));
          return true;
        }
        dragFrom_ = *a;
        dragTo_ = *b;
        busy_ = true;
        busySince_ = clock();
        input_.pointerDown(0, dragFrom_);
        if (cmd.duration > 0) return false;
        input_.pointerUp(0, dragTo_);
        busy_ = false;
        return true;
      }
      // The tolerance absorbs rounding in the summed frame times. A drag of 0.1 s should end after
      // 6 frames of 1/60 s, and a progress of 0.9999999999 must not cost a seventh.
      double progress = (clock() - busySince_) / cmd.duration;
      if (progress >= 1.0 - 1e-9) {
        input_.pointerMove(0, dragTo_);
        input_.pointerUp(0, dragTo_);
        busy_ = false;
        return true;
      }
      input_.pointerMove(0, lerp(dragFrom_, dragTo_, static_cast<float>(progress)));
      return false;
    }
    case ScriptCommand::Back:
      input_.pressBack();
      return true;
    case ScriptCommand::Shot: {
      // A missing callback counts as a failed shot. Either way the script goes on.
      bool ok = shot_ && shot_(cmd.text);
      if (!ok) log("shot " + cmd.text + ": no screenshot was written");
      return true;
    }
    case ScriptCommand::Dump:
      world_.trace().add("dump", {{"tree", dumpTree(world_)}});
      return true;
    case ScriptCommand::Quit:
      state_ = State::Quit;
      return true;
    case ScriptCommand::Await: {
      // The timeout runs from the first check of this await, not from the line before it.
      if (!busy_) {
        busy_ = true;
        busySince_ = clock();
      }
      Json match = Json::object();
      for (const auto& [k, v] : cmd.fields) match[k] = v;
      const Trace& trace = world_.trace();
      const auto& events = trace.events();
      // Trace indices count every event ever added, while events holds only those from
      // firstIndex() on. With firstIndex() at 100 and traceFrom_ at 40, the scan starts at index
      // 100, which is events[0].
      traceFrom_ = std::max(traceFrom_, trace.firstIndex());  // older events are gone
      for (; traceFrom_ < trace.totalCount(); ++traceFrom_) {
        if (Trace::matches(events[traceFrom_ - trace.firstIndex()], cmd.text, match)) {
          // Stepping past the match makes a directly following await look for a later event.
          ++traceFrom_;
          busy_ = false;
          return true;
        }
      }
      // Tested after the scan, so an event that arrives together with the deadline still counts.
      if (clock() - busySince_ > cmd.timeout) {
        busy_ = false;
        fail(cmd, "await " + cmd.text + " timed out after " + std::to_string(cmd.timeout) + " s");
        return true;
      }
      return false;
    }
  }
  return true;
}

ScriptPlayer::State ScriptPlayer::beforeFrame() {
  while (state_ == State::Running) {
    if (next_ >= script_.commands.size()) {
      state_ = State::Done;
      break;
    }
    const ScriptCommand& cmd = script_.commands[next_];
    // A command in progress skips this block, so it is traced once and not held back by its due
    // time.
    if (!busy_) {
      double due = cmd.absolute ? cmd.time : lineDoneAt_ + cmd.time;
      if (clock() + 1e-9 < due) break;
      // An await looks at what happened since the line before it began.
      if (cmd.kind != ScriptCommand::Await) traceFrom_ = world_.trace().totalCount();
      world_.trace().add("script", {{"cmd", cmd.source}});
    }
    if (!execute(cmd)) break;
    // The actual finishing time, not the due time: a late line pushes back every "+S" line after
    // it, while "@S" lines keep their time.
    lineDoneAt_ = clock();
    ++next_;
    // Two pointer commands in one frame would merge; give each its own frame.
    if (cmd.kind == ScriptCommand::Tap || cmd.kind == ScriptCommand::Down ||
        cmd.kind == ScriptCommand::Up || cmd.kind == ScriptCommand::Move)
      break;
  }
  return state_;
}

}  // namespace engine::testing
