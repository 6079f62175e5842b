/*
 * Opens the consent box with the pages for the language in use, and takes over once OK is pressed.
 * onStart passes OnClosePopup to the popup as its callback; OnClosePopup stores the consent first
 * and loads the next scene after a delay.
 */
#include "core/sample_scene.h"

#include "core/app_settings.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"

namespace Trova::Module::Utility::PrivacyPolicy {

RUMO_COMPONENT(Trova::Module::Utility::PrivacyPolicy::SampleScene) {
  type.field("popup", &SampleScene::popup)
      .field("serviceUrlKo", &SampleScene::serviceUrlKo)
      .field("serviceUrlEn", &SampleScene::serviceUrlEn)
      .field("privacyUrlKo", &SampleScene::privacyUrlKo)
      .field("privacyUrlEn", &SampleScene::privacyUrlEn);
}

SampleScene::SampleScene()
    : serviceUrlKo(pageUrl(kServicePathKo)),
      serviceUrlEn(pageUrl(kServicePathEn)),
      privacyUrlKo(pageUrl(kPrivacyPathKo)),
      privacyUrlEn(pageUrl(kPrivacyPathEn)) {}

std::string SampleScene::pageUrl(const char* path) {
  // Made with no world (a type looked at by the content tools): the built-in host.
  std::string host = engine::World::exists()
                         ? engine::World::current().service<AppSettings>().policyHost
                         : AppSettings{}.policyHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  // The paths begin with a slash, so the host has lost its trailing ones above: "host/" and
  // "/policy/kr/service/" join with one slash between them.
  return host + path;
}

void SampleScene::onStart() {
  if (!popup) {
    engine::log("SampleScene: no consent popup in the scene");
    return;
  }
  bool korean = Util::getInstance().isKorean();
  popup->Open(korean ? serviceUrlKo : serviceUrlEn, korean ? privacyUrlKo : privacyUrlEn,
              [self = engine::Ref<SampleScene>(this)] {
                // The popup keeps this callback, so it holds a Ref and tests it in case this
                // component has gone.
                if (self) self->OnClosePopup();
              });
}

void SampleScene::OnClosePopup() {
  engine::log("Next Scene");
  auto& prefs = world().service<engine::Prefs>();
  prefs.set(kConsentKey, 1);
  // Saved before the delay starts, so the consent is kept even if the app ends before the next
  // scene loads.
  prefs.save();
  engine::sequence()
      .appendInterval(kNextSceneDelay)
      .appendCallback([this] { world().loadScene(kNextScene); })
      .setOwner(this);
}

}  // namespace Trova::Module::Utility::PrivacyPolicy
