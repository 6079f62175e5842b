#pragma once
// One content pack fetched from the content server into the data folder, for the menus'
// downloads. The transfer writes a temporary file that takes the pack's name only when the
// answer came whole with a success status (and within its time-outs); the stored file is then
// opened and checked before anything uses it, and removed when it fails the check.

#include <functional>
#include <string>

#include "engine/net/http_request.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"
#include "engine/task/task.h"

class MyProgress;

class PackDownload {
 public:
  static constexpr float kPollSeconds = 0.2f;  // game seconds between looks at the transfer

  // A game's packs, as a task to start on the menu: its own pack, then its category's shared
  // pack `common` when that is missing too. The bar follows: the own pack fills it to 100 %, or
  // to 50 % when the shared pack follows and fills the rest. `beforeEach` runs as each transfer
  // starts; `done` runs once at the end, true when every pack is stored and checked (at once
  // when nothing is missing).
  static engine::Task fetchGame(engine::World& world, std::string folderUrl, std::string key,
                                std::string common, engine::Ref<MyProgress> progress,
                                std::function<void()> beforeEach, std::function<void(bool)> done);

  // GET `folderUrl` + the pack's file name (`name` in lower case).
  PackDownload(engine::World& world, const std::string& folderUrl, const std::string& name);

  bool done() const { return _request.done(); }
  // Done, and the file is in place.
  bool ok() const { return _request.ok(); }
  // 0..1 while it runs.
  float progress() const { return _request.progress(); }
  const std::string& file() const { return _file; }

  // Once done: true when the transfer succeeded and the stored file opens as a pack and, for
  // a game's own pack (a `gameKey` given), holds "GameScene" and "Game" + gameKey. Otherwise
  // the file is gone and the reason is logged.
  bool check(const std::string& gameKey);
  // The catalogue's version of the pack, stored as "version_{0}" unless it is -1.
  void storeVersion();

 private:
  engine::World& _world;
  std::string _name;
  std::string _file;
  engine::HttpRequest _request;
};
