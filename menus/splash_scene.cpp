#include "menus/splash_scene.h"

#include "core/sound_manager.h"
#include "engine/content/component_registry.h"
#include "engine/host/host.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"

RUMO_COMPONENT(SplashScene) {
  type.field("trovaImage", &SplashScene::trovaImage)
      .field("mainImage", &SplashScene::mainImage)
      .field("blindImage", &SplashScene::blindImage)
      .field("trovaAudio", &SplashScene::trovaAudio)
      .field("mainAudio", &SplashScene::mainAudio);
}

void SplashScene::onCreate() {
  storeLanguage();
  engine::ui::Image* blind = blindImage.get();
  // Without a blind the same time passes, so the sound and the next scene keep their moments.
  auto fade = [blind](engine::Sequence& s, float alpha) -> engine::Sequence& {
    return blind ? s.append(engine::fadeTo(blind, alpha, kFadeSeconds))
                 : s.appendInterval(kFadeSeconds);
  };
  engine::Sequence& show = engine::sequence();
  fade(show, 0.f).appendCallback([this] {
    // The first use of the sound service: it brings Util up before any other scene opens.
    SoundManager::getInstance().playEffect(trovaAudio, 0.f, false, 1.f, 0.f);
  });
  fade(show.appendInterval(kLogoSeconds), 1.f)
      .appendCallback([this] { openNextScene(); })
      .setOwner(this);
}

void SplashScene::storeLanguage() {
  auto& prefs = world().service<engine::Prefs>();
  // A value once stored is kept whatever the device says now, other values than 0 and 1 too.
  int language = prefs.get(kLanguageKey, -1);
  if (language == -1) language = world().service<engine::Host>().systemLanguageIsKorean() ? 1 : 0;
  prefs.set(kLanguageKey, language);
  prefs.save();
}

void SplashScene::openNextScene() {
  bool consented = world().service<engine::Prefs>().has(kConsentKey);
  world().loadScene(consented ? kMenuScene : kConsentScene);
}
