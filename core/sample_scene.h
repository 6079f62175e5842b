#pragma once
// The consent scene "Privacy" of the first launch: it opens the consent box with the pages of
// the maker's web site and, once a grown-up has agreed, stores the consent and goes on to the
// main menu.

#include <string>

#include "core/privacy_policy_popup.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace Trova::Module::Utility::PrivacyPolicy {

class SampleScene : public engine::Component {
 public:
  static constexpr const char* kServicePathKo = "/policy/kr/service/";
  static constexpr const char* kServicePathEn = "/policy/en/service/";
  static constexpr const char* kPrivacyPathKo = "/policy/kr/privacy/";
  static constexpr const char* kPrivacyPathEn = "/policy/en/privacy/";
  static constexpr const char* kConsentKey = "isCheckPrivacy";
  static constexpr const char* kNextScene = "MainScene";
  static constexpr float kNextSceneDelay = 1.f;  // game seconds

  SampleScene();
  std::string typeName() const override { return "SampleScene"; }

  // A page of the maker's web site (its host is a setting), over HTTPS.
  static std::string pageUrl(const char* path);

  void OnClosePopup();

  void onStart() override;

  engine::Ref<PrivacyPolicyPopup> popup;
  std::string serviceUrlKo;
  std::string serviceUrlEn;
  std::string privacyUrlKo;
  std::string privacyUrlEn;
};

}  // namespace Trova::Module::Utility::PrivacyPolicy
