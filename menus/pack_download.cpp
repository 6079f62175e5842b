/*
 * Fetches packs over HTTP and accepts each one only after opening what was stored. An object
 * covers one pack: the constructor starts the transfer, done() is polled, check() then opens the
 * stored file, and storeVersion() comes last, so fetchGame() records a version only for a pack
 * that passed. fetchGame() runs that sequence as a coroutine for the game's own pack and then the
 * shared one, stopping at the first failure.
 */
#include "menus/pack_download.h"

#include <vector>

#include "core/load_bundles.h"
#include "core/my_progress.h"
#include "core/player_prefs_name.h"
#include "core/util.h"
#include "engine/content/pack.h"
#include "engine/files/data_folder.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/prefs/prefs.h"

PackDownload::PackDownload(engine::World& world, const std::string& folderUrl,
                           const std::string& name)
    : _world(world), _name(name), _file(LoadBundles::packNameOf(name)) {
  _request =
      world.service<engine::Http>().download(folderUrl + _file, _file, engine::HttpOptions::pack());
}

bool PackDownload::check(const std::string& gameKey) {
  // A failed transfer leaves nothing under the pack's name, so there is no file to remove here;
  // the failures further down go through fail(), which deletes it.
  if (!_request.ok()) {
    engine::log("the download of " + _file + " failed: " + engine::httpErrorName(_request.error()) +
                " " + _request.errorText());
    return false;
  }
  auto& folder = _world.service<engine::DataFolder>();
  auto fail = [&](const std::string& why) {
    engine::log(why);
    folder.remove(_file);
    return false;
  };
  auto bytes = folder.readAll(_file);
  if (!bytes) return fail("the stored pack " + _file + " cannot be read");
  engine::PackLoadResult loaded = engine::Pack::fromArchive(std::move(*bytes), _file);
  if (!loaded) return fail("the downloaded pack is damaged: " + loaded.error);
  if (!gameKey.empty() &&
      (!loaded.pack->hasTemplate("GameScene") || !loaded.pack->hasTemplate("Game" + gameKey)))
    return fail("the downloaded pack " + _file + " lacks GameScene or Game" + gameKey);
  return true;
}

void PackDownload::storeVersion() {
  int version = Util::getInstance().getVersion(_name);
  if (version == -1) return;
  auto& prefs = _world.service<engine::Prefs>();
  prefs.set(PlayerPrefsName::format(PlayerPrefsName::GAME_VERSION, _name), version);
  prefs.save();
}

// Strings and callbacks come by value because the coroutine resumes after the caller's arguments
// may be gone; `world` is a reference and must outlive the task.
engine::Task PackDownload::fetchGame(engine::World& world, std::string folderUrl, std::string key,
                                     std::string common, engine::Ref<MyProgress> progress,
                                     std::function<void()> beforeEach,
                                     std::function<void(bool)> done) {
  Util& util = Util::getInstance();
  if (!util.isDownEnabled(key, false)) {
    if (done) done(true);
    co_return;
  }
  // Moves the bar forward only, and looks the reference up on each call because the bar may go
  // away during a wait.
  auto moveBar = [&progress](float target, float duration) {
    if (MyProgress* p = progress.get(); p && p->getPercentage() < target)
      p->progressTo(target, duration);
  };
  const float share = !common.empty() && util.isDownEnabled(common, true) ? 0.5f : 1.f;
  struct Part {
    std::string name;  // the key whose version is stored
    bool isCommon;
    float from, span;  // the bar's part, in percent
  };
  // With a shared pack to follow, 40 % of the own pack shows as 20 % and 40 % of the shared one as
  // 50 + 20 = 70 %.
  const std::vector<Part> parts{{key, false, 0.f, share * 100.f}, {common, true, 50.f, 50.f}};
  for (const Part& part : parts) {
    // Tested again: a download of another game of the category may have brought it meanwhile.
    if (part.isCommon && (common.empty() || !util.isDownEnabled(common, true))) break;
    PackDownload download(world, folderUrl, part.name);
    if (beforeEach) beforeEach();
    while (!download.done()) {
      moveBar(part.from + download.progress() * part.span, kPollSeconds);
      co_await engine::seconds(kPollSeconds);
    }
    if (download.ok()) {
      if (MyProgress* p = progress.get()) p->progressTo(part.from + part.span, 0.f);
      // Lets a frame pass with the bar filled before check() reads and opens the whole pack in one
      // go.
      co_await engine::nextFrame();
    }
    if (!download.check(part.isCommon ? std::string() : key)) {
      if (done) done(false);
      co_return;
    }
    co_await engine::nextFrame();
    download.storeVersion();
  }
  if (done) done(true);
}
