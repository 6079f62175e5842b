/*
 * Plays one looping music track and a number of effects, each as a child object with its own audio
 * source. playEffect hands out the id that names the effect's object, and stopEffect finds it by
 * that name; a pause puts kPausePrefix in front of the name, which is also how the code knows a
 * paused object. onUpdate passes a changed `volume` on to the sources and destroys effects that
 * have ended. Music fades out in tasks whose handles are kept in _fades, and a new track or a stop
 * ends them first.
 */
#include "core/sound_manager.h"

#include <algorithm>
#include <string_view>

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

RUMO_COMPONENT(SoundManager) {}

engine::Ref<SoundManager> SoundManager::instance;
int SoundManager::_sndId = 0;
float SoundManager::volume = 1.f;

namespace {

const bool kResetsRegistered = [] {
  // These statics outlive a context, so a reset puts them back; otherwise the next one would start
  // with old ids and an old volume.
  engine::AppContext::onReset([] {
    SoundManager::instance.reset();
    SoundManager::_sndId = 0;
    SoundManager::volume = 1.f;
  });
  return true;
}();

constexpr std::string_view kPause = SoundManager::kPausePrefix;

bool isPausedName(const std::string& name) {
  return name.find(kPause) != std::string::npos;
}

engine::AudioSource* sourceOf(engine::SceneObject* object) {
  return object ? object->getComponent<engine::AudioSource>() : nullptr;
}

}  // namespace

SoundManager& SoundManager::getInstance() {
  return ServiceInit::instance<SoundManager>(instance, "SoundManager");
}

void SoundManager::init() {
  _audioObjList.clear();
  _backgroundObj.reset();
  volume = Util::getInstance().isSoundEnabled ? 1.f : 0.f;
  // Set equal to `volume`, so the first onUpdate sees no change and leaves the sources' volumes
  // alone.
  _prevVolume = volume;
}

// --- music ----------------------------------------------------------------------------------

engine::AudioSource* SoundManager::musicSource() const {
  return sourceOf(_backgroundObj.get());
}

void SoundManager::playBackground(const std::string& path) {
  std::shared_ptr<engine::AudioClip> clip =
      world().service<engine::Content>().load<engine::AudioClip>(path);
  if (!clip) return;  // logged by the look-up; the running music keeps playing
  if (engine::AudioSource* music = musicSource();
      music && music->clip() && music->clip()->name() == clip->name()) {
    // The same track asked again while it fades out: it stays, at the volume it had.
    if (fading()) {
      // The fades are stopped first, or their next step would lower the volume that is set back
      // here.
      stopFades();
      music->setVolume(Util::getInstance().isSoundEnabled ? _volumeBeforeFade : 0.f);
    }
    return;
  }
  stopBackground();
  engine::SceneObject* music = object().addChild("background");
  auto* source = music->addComponent<engine::AudioSource>();
  float v = Util::getInstance().isSoundEnabled ? kMusicVolume : 0.f;
  source->setClip(clip);
  source->setLoop(true);
  source->setVolume(v);
  source->play();
  _backgroundObj = music;
  world().trace().add("bgm", {{"clip", clip->name()}, {"path", path}, {"volume", v}});
}

// Shared by stopBackground and the fade. _backgroundObj is cleared only if it still points at this
// object, so ending an older track does not forget a newer one.
void SoundManager::destroyMusic(engine::SceneObject* music) {
  if (!music) return;
  if (_backgroundObj == music) {
    if (auto* source = musicSource(); source && source->clip())
      world().trace().add("bgm_stop", {{"clip", source->clip()->name()}});
    _backgroundObj.reset();
  }
  world().destroy(music);
}

void SoundManager::stopBackground() {
  stopFades();
  destroyMusic(_backgroundObj.get());
}

void SoundManager::setBackgrounVolume(bool isEnabled) {
  if (engine::AudioSource* music = musicSource()) music->setVolume(isEnabled ? kMusicVolume : 0.f);
}

bool SoundManager::fading() const {
  return std::any_of(_fades.begin(), _fades.end(), [](const auto& h) { return h.running(); });
}

void SoundManager::stopFades() {
  for (const auto& h : _fades) h.stop();
  _fades.clear();
}

void SoundManager::reduceBackGround() {
  engine::AudioSource* music = musicSource();
  if (!music) return;
  // Kept from the first fade alone: during a fade the volume is already lowered, and
  // playBackground would bring the track back too quiet.
  if (!fading()) _volumeBeforeFade = music->volume();
  std::erase_if(_fades, [](const auto& h) { return !h.running(); });
  _fades.push_back(engine::startTask(this, fadeOut(music), "reduceBackGround"));
}

engine::Task SoundManager::fadeOut(engine::Ref<engine::AudioSource> track) {
  // The fade counts down in its own `v` and not from the source, so it goes on to its end even
  // while the source is held at 0.
  float v = track->volume();
  for (;;) {
    // The track may have been replaced or stopped meanwhile: this fade then has nothing left.
    engine::AudioSource* source = track.get();
    if (!source) co_return;
    if (v <= kSilentVolume) {
      // Not stopBackground, which would stop this task's own handle while it runs.
      destroyMusic(&source->object());
      co_return;
    }
    v = std::max(0.f, v - kFadeStep);
    // With sound switched off meanwhile the fade stays silent.
    source->setVolume(volume > 0.f ? v : 0.f);
    co_await engine::seconds(kFadeInterval);
  }
}

void SoundManager::pauseBackground() {
  engine::SceneObject* music = _backgroundObj.get();
  if (!music) return;
  if (auto* source = musicSource()) source->pause();
  // The prefix goes on once, since resumeBackground takes off just one.
  if (!isPausedName(music->name())) music->setName(std::string(kPause) + music->name());
}

void SoundManager::resumeBackground() {
  engine::SceneObject* music = _backgroundObj.get();
  if (!music) return;
  if (auto* source = musicSource()) source->unpause();
  if (isPausedName(music->name())) music->setName(music->name().substr(kPause.size()));
}

// --- effects --------------------------------------------------------------------------------

bool SoundManager::sndIdHeld(int id) const {
  // A paused effect holds its id too, so both forms of the name count: id 7 is held by "7" and by
  // "7" behind the prefix.
  std::string name = std::to_string(id);
  std::string paused = std::string(kPause) + name;
  return std::any_of(_audioObjList.begin(), _audioObjList.end(), [&](const auto& ref) {
    const engine::SceneObject* o = ref.get();
    return o && (o->name() == name || o->name() == paused);
  });
}

int SoundManager::takeSndId() {
  // After the wrap an old looping effect may still hold an id; stopping by id would then
  // find two, so such an id is passed over.
  for (int tries = 0; tries <= kMaxSndId; ++tries) {
    // The wrap goes to 1, so id 0 is given out only at the start of the count. If 1 and 2 are
    // still held after the wrap, both are passed over and a free 3 is returned.
    if (_sndId > kMaxSndId) _sndId = 1;
    int id = _sndId++;
    if (!sndIdHeld(id)) return id;
  }
  engine::log("SoundManager: every effect id is in use; reusing " + std::to_string(_sndId));
  if (_sndId > kMaxSndId) _sndId = 1;
  return _sndId++;
}

int SoundManager::playEffect(std::shared_ptr<engine::AudioClip> audioClip, float delay, bool isLoop,
                             float volume, float startTime) {
  // With sound off nothing is made; takeSndId does not give out -1, so a later stopEffect(-1)
  // finds no object.
  if (!Util::getInstance().isSoundEnabled) return -1;
  int id = takeSndId();
  engine::SceneObject* effect = object().addChild(std::to_string(id));
  _audioObjList.push_back(effect);
  auto* source = effect->addComponent<engine::AudioSource>();
  source->setVolume(volume);
  source->setClip(std::move(audioClip));
  source->setLoop(isLoop);
  source->setTime(startTime);
  // With no clip the object still exists under its id but is not started, and onUpdate clears it
  // away unless it loops.
  if (source->clip()) source->playDelayed(delay);
  return id;
}

int SoundManager::playEffect(const std::string& path, float delay, bool isLoop, float volume,
                             float startTime) {
  return playEffect(world().service<engine::Content>().load<engine::AudioClip>(path), delay, isLoop,
                    volume, startTime);
}

void SoundManager::stopEffect(int sndId) {
  std::string name = std::to_string(sndId);
  for (auto it = _audioObjList.begin(); it != _audioObjList.end(); ++it) {
    engine::SceneObject* o = it->get();
    if (o && o->name() == name) {
      world().destroy(o);
      _audioObjList.erase(it);
      return;
    }
  }
}

void SoundManager::stopAllEffect() {
  for (const auto& ref : _audioObjList)
    if (engine::SceneObject* o = ref.get()) world().destroy(o);
  _audioObjList.clear();
}

void SoundManager::pauseAllEffect() {
  for (const auto& ref : _audioObjList) {
    engine::SceneObject* o = ref.get();
    if (!o || isPausedName(o->name())) continue;  // paused already: a second pause changes nothing
    if (auto* source = sourceOf(o)) source->pause();
    o->setName(std::string(kPause) + o->name());
  }
}

void SoundManager::resumeAllEffect() {
  for (const auto& ref : _audioObjList) {
    engine::SceneObject* o = ref.get();
    if (!o) continue;
    if (auto* source = sourceOf(o)) source->unpause();
    // Cutting the prefix gives back the plain id, the name that stopEffect looks for.
    if (isPausedName(o->name())) o->setName(o->name().substr(kPause.size()));
  }
}

void SoundManager::changeAllSound() {
  for (const auto& ref : _audioObjList)
    if (auto* source = sourceOf(ref.get())) source->setVolume(volume);
  if (engine::AudioSource* music = musicSource()) music->setVolume(volume);
}

void SoundManager::onUpdate() {
  // While the app is paused neither the volume nor the list is looked at; a volume changed
  // meanwhile is passed on by the first update afterwards.
  if (Util::getInstance().isPause) return;
  if (volume != _prevVolume) {
    _prevVolume = volume;
    changeAllSound();
  }
  std::erase_if(_audioObjList, [this](const engine::Ref<engine::SceneObject>& ref) {
    engine::SceneObject* o = ref.get();
    if (!o) return true;  // destroyed with its scene or by someone else
    // Must come before the playing test: a paused source may report that it is not playing, and
    // the effect would be destroyed before it could resume.
    if (isPausedName(o->name())) return false;
    engine::AudioSource* source = sourceOf(o);
    // A looping effect stays until it is stopped by its id or with all the others.
    if (source && (source->isPlaying() || source->loop())) return false;
    world().destroy(o);
    return true;
  });
}
