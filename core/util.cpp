/*
 * Holds the state that menus, host and games share, and answers from it. init() fills it once from
 * the preferences and the content service; later calls read and change the same fields.
 * gameSubject and gameName steer the catalogue calls, the resource path and the pack check, so
 * both must be set before these are asked. The search for the next game calls back into
 * isDownEnabled(), which compares versions and looks into the data folder. pauseAll() and
 * resumeAll() work as a pair through isPause and _gameTimeScale.
 */
#include "core/util.h"

#include <algorithm>
#include <cctype>

#include "core/game_catalogue.h"
#include "core/player_prefs_name.h"
#include "core/sound_manager.h"
#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/files/data_folder.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "engine/skeleton/skeleton_animation.h"

// A scene may carry its own Util (the direct-play switch is set that way).
RUMO_COMPONENT(Util) {
  type.field("isDirectPlay", &Util::isDirectPlay)
      .field("gameSubject", &Util::gameSubject)
      .field("gameName", &Util::gameName);
}

engine::Ref<Util> Util::instance;

namespace {

// The initialiser runs for its side effect, and the bool only gives it a place to happen. Clearing
// the static reference on a reset makes the next getInstance() look for a Util again.
const bool kResetsRegistered = [] {
  engine::AppContext::onReset([] { Util::instance.reset(); });
  return true;
}();

// Every material of every renderer under `obj` (inactive ones included) that has a shader.
template <class Fn>
void forEachMaterial(engine::SceneObject* obj, Fn fn) {
  if (!obj) return;
  // A material shared by several renderers reaches fn once for each of them, so fn must bear being
  // repeated on the same material.
  for (auto* r : obj->getComponentsInChildren<engine::SpriteRenderer>(true))
    if (r->material && r->material->shader()) fn(*r->material);
  for (auto* s : obj->getComponentsInChildren<engine::SkeletonAnimation>(true))
    if (s->material && s->material->shader()) fn(*s->material);
}

void assignShader(engine::SceneObject* obj, std::string_view shaderName) {
  // Looked up once, before the walk. An unknown name leaves the materials with the shaders they
  // have.
  auto shader = engine::Shader::find(shaderName);
  if (!shader) return;
  forEachMaterial(obj, [&](engine::Material& m) { m.setShader(shader); });
}

std::string lowerCase(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char may hold.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

Util& Util::getInstance() {
  return ServiceInit::instance<Util>(instance, "Util");
}

void Util::init() {
  auto& prefs = world().service<engine::Prefs>();
  // What a scene author may have set on an adopted Util stays; only what is missing is made.
  if (!_gameTempParentObj) _gameTempParentObj = object().addChild("Temp", false);
  isParentGateEnabled = false;
  // A missing entry counts as on; a stored value other than 1 counts as off.
  isSoundEnabled = prefs.get(PlayerPrefsName::isSoundEnabled, 1) == 1;
  // Cleared first, so that the list holds one entry per subject, and the index in it is the
  // subject number.
  autoPlayList.clear();
  for (int subject = 0; subject < GameCatalogue::kSubjectCount; ++subject) {
    std::string key =
        PlayerPrefsName::format(PlayerPrefsName::AUTO_PLAY, GameCatalogue::categoryName(subject));
    autoPlayList.push_back(prefs.get(key, 0) == 1);
  }
  auto& content = world().service<engine::Content>();
  if (!blindPrefab) blindPrefab = content.loadTemplate(kBlindPath);
  if (!layerSprite) layerSprite = content.load<engine::Sprite>(kLayerPath);
  if (!loadingPrefab) loadingPrefab = content.loadTemplate(kLoadingPath);
  if (!alertPrefab) alertPrefab = content.loadTemplate(kAlertPath);
  if (!popupPrefab) popupPrefab = content.loadTemplate(kPopupPath);
  // The content server: the build's packs folder unless the program was given another.
  if (downUrl.empty()) downUrl = content.serverUrl();
  isButtonPressed = false;
  _designSize = {kDesignWidth, kDesignHeight};
}

// --- design space and touches ------------------------------------------------------------

engine::Vec2 Util::getTouchPos(const engine::SceneObject* parent) const {
  // _camera is only tested for presence; the conversion below goes through the world's Camera
  // service.
  if (!_camera) {
    engine::log("getTouchPos: no camera set");
    return {0.f, 0.f};
  }
  if (!parent) {
    engine::log("getTouchPos: no parent");
    return {0.f, 0.f};
  }
  engine::Vec2 screen = world().service<engine::Input>().screenPosition();
  engine::Vec2 point = world().service<engine::Camera>().screenToWorld(screen);
  engine::Vec2 local = parent->inverseTransformPoint(point);
  // A pointer below the parent's origin is held at its base line: (30, -12) becomes (30, 0), while
  // x passes unchanged.
  if (local.y <= 0.f) local.y = 0.f;
  return local;
}

engine::Vec3 Util::getScreenScale() const {
  auto& input = world().service<engine::Input>();
  float w = input.screenWidth(), h = input.screenHeight();
  // Guards the division below while the screen has no height.
  if (h <= 0.f) return {1.f, 1.f, 1.f};
  // Only x is scaled, by the screen's width at design height over the design width. 1280 x 720
  // gives 614 * 1280 / 720 = 1091.6, and 1091.6 / 1024 is about 1.066.
  return {(kDesignHeight * w / h) / kDesignWidth, 1.f, 1.f};
}

// --- pause and sound -----------------------------------------------------------------------

void Util::pauseAll() {
  auto& time = world().time();
  // A second pause must not take the paused scale (0) for the game's own.
  if (!isPause) _gameTimeScale = time.timeScale();
  time.setTimeScale(0.f);
  // Set after the scale is saved: from here on _gameTimeScale holds the value to return to.
  isPause = true;
  SoundManager::getInstance().pauseAllEffect();
  SoundManager::getInstance().pauseBackground();
}

void Util::resumeAll(bool isEnd) {
  auto& time = world().time();
  if (isEnd) {
    // Leaving the game: its own scale goes with it. The caller replaces the sounds.
    _gameTimeScale = 1.f;
    time.setTimeScale(1.f);
    // Returns before the flag and the sounds are touched, so isPause keeps its value and paused
    // effects stay paused.
    return;
  }
  // Without a pause before it, a resume must not overwrite the running scale with an old saved
  // one.
  if (isPause) time.setTimeScale(_gameTimeScale);
  isPause = false;
  SoundManager::getInstance().resumeAllEffect();
  SoundManager::getInstance().resumeBackground();
}

void Util::setSoundEnabled(bool isEnabled) {
  isSoundEnabled = isEnabled;
  // Stored as 1 or 0, the form init() reads back.
  world().service<engine::Prefs>().set(PlayerPrefsName::isSoundEnabled, isEnabled ? 1 : 0);
  SoundManager::volume = isEnabled ? 1.f : 0.f;
  SoundManager::getInstance().setBackgrounVolume(isEnabled);
}

void Util::sendAnalytics(const std::string&, const std::string&, const std::string&) {}

// --- catalogue -----------------------------------------------------------------------------

std::string Util::getCategoryName(int subject) const {
  return GameCatalogue::categoryName(subject);
}
std::string Util::getGameName(int subject, int idx) const {
  return GameCatalogue::gameName(subject, idx);
}
int Util::getGameCnt(int subject) const {
  return GameCatalogue::gameCnt(subject);
}
std::string Util::getCommonStr(int subject) const {
  return GameCatalogue::commonStr(subject);
}

std::string Util::getNextGameName() {
  // The callback answers true for a game that still needs a download. It passes false for
  // isCommon, so a missing shared pack rules a game out as well.
  return GameCatalogue::nextGame(
      gameSubject, gameName, [this](const std::string& key) { return isDownEnabled(key, false); });
}

std::string Util::getNameBGM(bool isOpening) const {
  return GameCatalogue::bgmPath(gameName, isOpening);
}

// Ends in a slash because makeGameObjTask() appends the template name directly in direct play.
std::string Util::getResourcePath() const {
  return "Game/" + getCategoryName(gameSubject) + "/" + gameName + "/Prefabs/";
}

// --- material fixes ----------------------------------------------------------------------

void Util::ReAssignShader(engine::SceneObject* obj) {
  // Replaces each shader with the one Shader::find() gives for its name, except that the plain
  // skeleton shader becomes the ghost one. Run it before SetSkeletonShader(), since running it
  // afterwards would turn the plain shader into the ghost one again.
  forEachMaterial(obj, [](engine::Material& m) {
    std::string name = m.shader()->name();
    if (name == engine::Shader::kSkeletonPlain) {
      name = engine::Shader::kSkeletonGhost;
      engine::log("ReAssignShader " + m.name());
    }
    if (auto shader = engine::Shader::find(name)) m.setShader(shader);
  });
}

void Util::SpriteShader(engine::SceneObject* obj) {
  assignShader(obj, engine::Shader::kSpriteDefault);
}

void Util::SetSkeletonShader(engine::SceneObject* obj) {
  assignShader(obj, engine::Shader::kSkeletonPlain);
}

// --- packs present in the data folder ------------------------------------------------------

int Util::getVersion(const std::string& name) const {
  auto it = _versionDict.find(name);
  // -1 means that no version was set, which keeps it apart from a version 0.
  return it == _versionDict.end() ? -1 : it->second;
}

bool Util::isDownEnabled(const std::string& name, bool isCommon) {
  // Direct play builds from the app's resources, so no pack is needed.
  if (isDirectPlay || name.empty()) return false;
  auto& folder = world().service<engine::DataFolder>();
  // Pack files are looked up in lower case, while the version map and the preference key use the
  // name as given.
  std::string file = lowerCase(name);
  std::string path = folder.pathOf(file).value_or(file);
  if (auto known = _versionDict.find(name); known != _versionDict.end()) {
    // A pack without a stored version counts as 0, so any positive known version makes it
    // outdated.
    int stored = world().service<engine::Prefs>().get(
        PlayerPrefsName::format(PlayerPrefsName::GAME_VERSION, name), 0);
    // Tested before the file, because an outdated pack must be fetched even when its file is
    // present.
    if (stored < known->second) {
      engine::log("____ version " + std::to_string(stored) + " < " + std::to_string(known->second) +
                  " : " + path);
      return true;
    }
  }
  if (!folder.exists(file)) {
    engine::log("____ no file : " + path);
    return true;
  }
  std::string common = getCommonStr(gameSubject);
  // isCommon ends the recursion after one step: the shared pack is not checked for a shared pack
  // of its own.
  if (isCommon || common.empty()) return false;
  return isDownEnabled(common, true);
}
