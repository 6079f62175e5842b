/*
 * Shows adverts through the host on Android and stands in fixed values or an immediate answer on
 * the default platforms. ShowBanner first fits the panel to the banner's height, then calls the
 * host. ShowFull stores a response, which on Android is run when the host sends FinishFullAds by
 * name. Both heights are asked once and kept in fields.
 */
#include "core/trova_ads.h"

#include "core/trova_system.h"
#include "engine/content/component_registry.h"
#include "engine/host/host.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"

namespace Trova {

engine::Ref<TrovaAds> TrovaAds::_instance;

namespace {

// Runs during static initialisation, so the host can find the message by its name before an
// instance exists. The reset hook drops the instance, so the next context does not start with the
// old one.
const bool kRegistered = [] {
  engine::AppContext::onReset([] { TrovaAds::_instance.reset(); });
  engine::Host::registerMessage<TrovaAds>("FinishFullAds", &TrovaAds::FinishFullAds);
  return true;
}();

constexpr float kDesignHeight = 720.f;  // TrovaSystem::GetDesignSize().y

}  // namespace

RUMO_COMPONENT(Trova::TrovaAds) {}

TrovaAds& TrovaAds::instance() {
  return ServiceInit::instance<TrovaAds>(_instance, "TrovaAds");
}

void TrovaAds::Init() {
  _restHeight = -1;
  _viewHeight = -1;
}

void TrovaAds::SetAds(Ads::EKind) {}

void TrovaAds::ShowBanner(engine::SceneObject* parentObj, bool isShow) {
  SetParentObject(parentObj, isShow);
  TrovaSystem& system = TrovaSystem::instance();
  if (system.GetOS() == OS::EKind::Android)
    world().service<engine::Host>().call(system.GetAndroidObject(), "showBannerJava", {isShow});
}

// With the off-host values the rest is 720 * 100 / 1280 = 56.25 units, so the panel moves up by
// 56.25 and its height scales to 663.75 / 720, about 0.92. Hiding leaves the rest at 0, which puts
// position and scale back to 0 and 1.
void TrovaAds::SetParentObject(engine::SceneObject* parentObj, bool isShow) {
  float rest = 0.f;
  if (isShow) {
    int viewHeight = GetViewHeight();
    // A host that reports no view height would divide by zero: no banner room then.
    if (viewHeight > 0)
      rest = kDesignHeight * static_cast<float>(GetBannerRestHeight()) /
             static_cast<float>(viewHeight);
    else
      engine::log("banner room unknown: the view height is " + std::to_string(viewHeight));
  }
  auto* rect = parentObj ? parentObj->getComponent<engine::ui::RectTransform>() : nullptr;
  if (!rect) return;
  rect->setAnchoredPosition({0.f, rest});
  parentObj->setLocalScale({1.f, (kDesignHeight - rest) / kDesignHeight, 1.f});
}

void TrovaAds::ShowFull(std::function<void()> response) {
  _fullAdsResponse = std::move(response);
  TrovaSystem& system = TrovaSystem::instance();
  switch (system.GetOS()) {
    case OS::EKind::iOS:
      break;
    case OS::EKind::Android:
      world().service<engine::Host>().call(system.GetAndroidObject(), "showFullJava");
      break;
    default:
      if (_fullAdsResponse) _fullAdsResponse();
      break;
  }
}

// The host's result text is ignored. The response stays stored until the next ShowFull replaces
// it.
void TrovaAds::FinishFullAds(const std::string&) {
  if (_fullAdsResponse) _fullAdsResponse();
}

// -1 means not yet known, so a platform that yields -1 is asked again on the next call; any other
// answer is kept until Init.
int TrovaAds::GetBannerRestHeight() {
  if (_restHeight != -1) return _restHeight;
  TrovaSystem& system = TrovaSystem::instance();
  switch (system.GetOS()) {
    case OS::EKind::iOS:
      _restHeight = -1;
      break;
    case OS::EKind::Android:
      _restHeight = world().service<engine::Host>().callInt(system.GetAndroidObject(),
                                                            "getBannerRestHeightJava");
      break;
    default:
      _restHeight = kOffHostRestHeight;
      break;
  }
  return _restHeight;
}

int TrovaAds::GetViewHeight() {
  if (_viewHeight != -1) return _viewHeight;
  TrovaSystem& system = TrovaSystem::instance();
  switch (system.GetOS()) {
    case OS::EKind::iOS:
      _viewHeight = -1;
      break;
    case OS::EKind::Android:
      _viewHeight =
          world().service<engine::Host>().callInt(system.GetAndroidObject(), "getViewHeightJava");
      break;
    default:
      _viewHeight = kOffHostViewHeight;
      break;
  }
  return _viewHeight;
}

}  // namespace Trova
