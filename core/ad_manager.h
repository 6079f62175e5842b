#pragma once
// The advert front: asks the host layer for banner and full-screen adverts with the app's two
// advert units, and takes the host's answers, which come as messages to the object named
// "AdManager" ("ClosedFrontAd", "BannerHeight"). The menu initialises it at every load; no
// advert is ever shown to the child.

#include <functional>
#include <string>

#include "core/service_init.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class AdManager : public engine::Component, public ServiceInit {
 public:
  static constexpr const char* kObjectName = "AdManager";  // the host addresses it by name

  std::string typeName() const override { return "AdManager"; }

  // The living instance; else the first in the open scene; else a new object "AdManager" kept
  // across scene loads. Nothing is initialised: the menu calls Init.
  static AdManager& getInstance();
  void init() override {}

  void Init();
  void LoadInterstitialAd();
  void AddBannerAd();
  void ShowBannerAd();
  void HideBannerAd();
  void ShowFrontAd();

  // --- from the host ------------------------------------------------------------------------
  void ClosedFrontAd();
  // The banner's height in screen pixels as decimal digits; anything else is logged only.
  void BannerHeight(const std::string& height);

  static engine::Ref<AdManager> instance;
  std::function<void()> ClosedInterstitial;
  std::function<void(int)> OnShowBanner;

 private:
  const std::string& bannerUnit();
  const std::string& fullUnit();
};
