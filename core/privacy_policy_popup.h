#pragma once
// The consent box of the first launch: two required agreements (the terms of service and the
// collection of personal data), each with its switch and a button that opens the page to read,
// and an OK that a grown-up can press only while both switches are on.

#include <functional>
#include <string>

#include "core/parent_gate.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace Trova::Module::Utility::PrivacyPolicy {

class PrivacyPolicyPopup : public engine::Component {
 public:
  static constexpr float FORM_WIDTH_MIN = 660.f;  // design units
  static constexpr float TEXT_PADDING = 94.f;     // design units

  static constexpr const char* kTitle = "서비스 약관 / 개인정보 보호정책";
  static constexpr const char* kServiceTitle = "서비스 이용 약관 동의 (필수)";
  static constexpr const char* kPolicyTitle = "개인정보 수집 및 이용 동의 (필수)";
  static constexpr const char* kRead = "읽기";
  static constexpr const char* kOk = "확인";

  std::string typeName() const override { return "PrivacyPolicyPopup"; }

  // Keeps the pages and the consent call, and shows the box.
  void Open(std::string serviceUrl, std::string privacyUrl, std::function<void()> onClose);
  void OpenURL(const std::string& url);
  void OnValueChangeToggle(bool isOn);
  void OnButtonOk();
  // Whether OK takes a press now.
  bool okEnabled() const;

  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

  // --- set in the scene ---------------------------------------------------------------
  engine::Ref<engine::ui::Toggle> service;
  engine::Ref<engine::ui::Toggle> policy;
  engine::Ref<engine::ui::Button> serviceRead;
  engine::Ref<engine::ui::Button> policyRead;
  engine::Ref<engine::ui::Button> btnOk;
  engine::Ref<ParentGate> parentGate;  // nothing reads it
  engine::Ref<engine::ui::RectTransform> bg;
  engine::Ref<engine::ui::RectTransform> serviceForm;
  engine::Ref<engine::ui::RectTransform> privacyForm;
  engine::Ref<engine::ui::RectTransform> serviceText;
  engine::Ref<engine::ui::RectTransform> privacyText;
  engine::Ref<engine::ui::Text> titleText;
  engine::Ref<engine::ui::Text> serviceTitleText;
  engine::Ref<engine::ui::Text> serviceReadText;
  engine::Ref<engine::ui::Text> policyTitleText;
  engine::Ref<engine::ui::Text> policyReadText;
  engine::Ref<engine::ui::Text> okText;

  // --- set by the code -----------------------------------------------------------------
  bool isUpdateRefresh = true;
  std::string _serviceUrl;
  std::string _privacyUrl;
  int _toggleOnCount = 0;
  std::function<void()> _onClose;
  std::string _targetUrl;  // nothing reads it
  engine::Color activeTextColor{73.f / 255.f, 42.f / 255.f, 21.f / 255.f, 1.f};
  engine::Color inactiveTextColor{129.f / 255.f, 129.f / 255.f, 129.f / 255.f, 1.f};

 private:
  void setOkEnabled(bool enabled);
  void refreshLayout();
};

}  // namespace Trova::Module::Utility::PrivacyPolicy
