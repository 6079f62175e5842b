/*
 * Passes advert requests on to AndroidManager, adding the unit ids read from AppSettings at each
 * call, so no id is kept here. Answers come the other way: the host's two registered messages land
 * in ClosedFrontAd and BannerHeight, which call the matching callback if one is set. The static
 * initialiser at the top registers those messages and the reset of the shared instance.
 */
#include "core/ad_manager.h"

#include <optional>

#include "core/android_manager.h"
#include "core/app_settings.h"
#include "engine/content/component_registry.h"
#include "engine/host/host.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"

engine::Ref<AdManager> AdManager::instance;

namespace {

const bool kRegistered = [] {
  engine::AppContext::onReset([] { AdManager::instance.reset(); });
  engine::Host::registerMessage<AdManager>("ClosedFrontAd", &AdManager::ClosedFrontAd);
  engine::Host::registerMessage<AdManager>("BannerHeight", &AdManager::BannerHeight);
  return true;
}();

// Decimal digits that fit an int; none for anything else.
std::optional<int> pixels(const std::string& text) {
  // Nine digits at most keep the sum below within a 32-bit int: 999999999 fits, while a tenth
  // digit could overflow it. So "2000000000" is refused although it would fit.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

RUMO_COMPONENT(AdManager) {}

AdManager& AdManager::getInstance() {
  return ServiceInit::instance<AdManager>(instance, kObjectName);
}

const std::string& AdManager::bannerUnit() {
  return world().service<AppSettings>().bannerAdUnit;
}

const std::string& AdManager::fullUnit() {
  return world().service<AppSettings>().fullAdUnit;
}

void AdManager::Init() {
  // AdmobInit hands over the activity first; the interstitial load then goes to the same ads
  // object.
  AndroidManager::GetInstance().AdmobInit();
  LoadInterstitialAd();
}

void AdManager::LoadInterstitialAd() {
  AndroidManager::GetInstance().LoadInterstitialAd(fullUnit());
}

void AdManager::AddBannerAd() {
  AndroidManager::GetInstance().AddBannerAd(bannerUnit());
}

void AdManager::ShowBannerAd() {
  AndroidManager::GetInstance().ShowBannerAd();
}

void AdManager::HideBannerAd() {
  AndroidManager::GetInstance().HideBannerAd();
}

void AdManager::ShowFrontAd() {
  AndroidManager::GetInstance().ShowInterstitialAd(fullUnit());
}

void AdManager::ClosedFrontAd() {
  if (ClosedInterstitial) ClosedInterstitial();
}

void AdManager::BannerHeight(const std::string& height) {
  engine::log("Banner Height : " + engine::sanitizeLogText(height));
  if (!OnShowBanner) return;
  std::optional<int> value = pixels(height);
  if (!value) {
    engine::log("banner height ignored: not a number");
    return;
  }
  OnShowBanner(*value);
}
