/*
 * Keeps one shared component, reached through GetInstance, that screens download requests. Init
 * loads the progress template, clears the address, picks the platform's folder name and empties
 * the slot table, so SetBaseUrl has to come after it. DownResource checks the address, then the
 * slot's range, then whether the slot is taken, and starts a task that clicks and looks up the
 * game's name.
 */
#include "core/download_manager.h"

#include "core/sound_manager.h"
#include "core/trova_system.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"

engine::Ref<DownloadManager> DownloadManager::instance;

namespace {

// The constant exists for its initialiser, which registers the reset hook during static
// initialisation. The hook drops the shared reference when the app context is reset.
const bool kResetsRegistered = [] {
  engine::AppContext::onReset([] { DownloadManager::instance.reset(); });
  return true;
}();

}  // namespace

RUMO_COMPONENT(DownloadManager) {
  type.field("_baseUrl", &DownloadManager::_baseUrl);
}

DownloadManager& DownloadManager::GetInstance() {
  return ServiceInit::instance<DownloadManager>(instance, "DownloadManager");
}

void DownloadManager::Init() {
  _progressPrefab = world().service<engine::Content>().loadTemplate(kProgressPath);
  _baseUrl.clear();
  switch (Trova::TrovaSystem::instance().GetOS()) {
    case Trova::OS::EKind::Android:
      _target = "android/";
      break;
    case Trova::OS::EKind::iOS:
      _target = "ios/";
      break;
    default:
      _target = "window/";
      break;
  }
  for (auto& row : _progressArr) row.fill({});
}

void DownloadManager::DownResource(int gameIndex, engine::SceneObject*,
                                   std::function<void(bool)> complete) {
  if (_baseUrl.empty()) {
    if (complete) complete(false);
    return;
  }
  // The subject comes from Util's current state; the caller passes just the game's index. Both are
  // checked before they index the table.
  const int subject = Util::getInstance().gameSubject;
  if (subject < 0 || subject >= kSubjects || gameIndex < 0 || gameIndex >= kSlotsPerSubject) {
    engine::log("no download slot for subject " + std::to_string(subject) + ", game " +
                std::to_string(gameIndex));
    if (complete) complete(false);
    return;
  }
  if (_progressArr[static_cast<size_t>(subject)][static_cast<size_t>(gameIndex)]) return;
  engine::startTask(this, clickAndLookUp(subject, gameIndex), "DownResource");
}

// A coroutine: the two numbers are copied into its frame and stay valid after DownResource
// returns.
engine::Task DownloadManager::clickAndLookUp(int subject, int gameIndex) {
  SoundManager::getInstance().playEffect("Sound/btn_2");
  std::string gameKey = Util::getInstance().getGameName(subject, gameIndex);
  (void)gameKey;  // the maker's manager looks the game up and stops there
  co_await engine::nextFrame();
}
