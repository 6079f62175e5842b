#pragma once
// The maker's logo at every launch: it notes whether the device speaks Korean, shows the logo
// with its sound for two seconds and goes on to the consent scene on a device that has not yet
// agreed, else to the main menu. It takes no touches.

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/image.h"

class SplashScene : public engine::Component {
 public:
  static constexpr const char* kLanguageKey = "isKorean";
  static constexpr const char* kConsentKey = "isCheckPrivacy";
  static constexpr const char* kMenuScene = "MainScene";
  static constexpr const char* kConsentScene = "Privacy";
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kLogoSeconds = 1.f;  // between the two fades

  std::string typeName() const override { return "SplashScene"; }

  void onCreate() override;

  // --- set in the scene -------------------------------------------------------------------
  engine::Ref<engine::ui::Image> trovaImage;  // the logo; the code leaves it alone
  engine::Ref<engine::ui::Image> mainImage;   // nothing reads it
  engine::Ref<engine::ui::Image> blindImage;  // opaque over the logo at the start
  std::shared_ptr<engine::AudioClip> trovaAudio;
  std::shared_ptr<engine::AudioClip> mainAudio;  // nothing reads it

 private:
  void storeLanguage();
  void openNextScene();
};
