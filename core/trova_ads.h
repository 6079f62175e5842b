#pragma once
// The maker's older advert bridge: banners that push a panel up by their height and
// full-screen adverts that answer when finished. Nothing in the app uses it; it stands as the
// maker's client has it.

#include <functional>
#include <string>

#include "core/service_init.h"
#include "core/trova.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"

namespace Trova {

class TrovaAds : public engine::Component, public ServiceInit {
 public:
  static constexpr int kOffHostRestHeight = 100;   // screen pixels
  static constexpr int kOffHostViewHeight = 1280;  // screen pixels

  std::string typeName() const override { return "TrovaAds"; }

  // The living instance; else one in the open scene; else a new object "TrovaAds" kept across
  // scene loads, with both heights not yet asked.
  static TrovaAds& instance();
  void init() override { Init(); }
  void Init();

  void SetAds(Ads::EKind kind);
  void ShowBanner(engine::SceneObject* parentObj, bool isShow);
  // Moves the panel's rectangle up by the banner's share of the 720-unit design height and
  // shrinks it by as much.
  void SetParentObject(engine::SceneObject* parentObj, bool isShow);
  void ShowFull(std::function<void()> response);
  // From the host, by name, when the full-screen advert has finished.
  void FinishFullAds(const std::string& result);
  int GetBannerRestHeight();
  int GetViewHeight();

  static engine::Ref<TrovaAds> _instance;
  std::function<void()> _fullAdsResponse;
  int _restHeight = -1;
  int _viewHeight = -1;
};

}  // namespace Trova
