/*
 * Keeps OK in step with two agreement switches and fits the rows to their texts. Open stores the
 * pages and the callback and shows the box; onStart fills in the wordings and wires the controls,
 * and each switch report then recounts the agreements and sets OK. A press on OK hands over to the
 * stored callback. A scene reference may be empty, so the code tests it before use.
 */
#include "core/privacy_policy_popup.h"

#include <algorithm>

#include "core/trova_system.h"
#include "engine/content/component_registry.h"
#include "engine/scene/scene_object.h"

namespace Trova::Module::Utility::PrivacyPolicy {

RUMO_COMPONENT(Trova::Module::Utility::PrivacyPolicy::PrivacyPolicyPopup) {
  using P = PrivacyPolicyPopup;
  type.field("service", &P::service)
      .field("policy", &P::policy)
      .field("serviceRead", &P::serviceRead)
      .field("policyRead", &P::policyRead)
      .field("btnOk", &P::btnOk)
      .field("parentGate", &P::parentGate)
      .field("bg", &P::bg)
      .field("serviceForm", &P::serviceForm)
      .field("privacyForm", &P::privacyForm)
      .field("serviceText", &P::serviceText)
      .field("privacyText", &P::privacyText)
      .field("titleText", &P::titleText)
      .field("serviceTitleText", &P::serviceTitleText)
      .field("serviceReadText", &P::serviceReadText)
      .field("policyTitleText", &P::policyTitleText)
      .field("policyReadText", &P::policyReadText)
      .field("okText", &P::okText)
      .field("isUpdateRefresh", &P::isUpdateRefresh)
      .method("OnButtonOk", &P::OnButtonOk);
}

namespace {

void setText(const engine::Ref<engine::ui::Text>& text, const char* value) {
  if (text) text->text = value;
}

}  // namespace

void PrivacyPolicyPopup::Open(std::string serviceUrl, std::string privacyUrl,
                              std::function<void()> onClose) {
  _serviceUrl = std::move(serviceUrl);
  _privacyUrl = std::move(privacyUrl);
  _onClose = std::move(onClose);
  // Shown last, so that the pages and the callback are in place before the box can take a tap.
  object().setActive(true);
}

void PrivacyPolicyPopup::OpenURL(const std::string& url) {
  TrovaSystem::instance().OpenWebView(url);
}

void PrivacyPolicyPopup::onStart() {
  setText(titleText, kTitle);
  setText(serviceTitleText, kServiceTitle);
  setText(policyTitleText, kPolicyTitle);
  setText(serviceReadText, kRead);
  setText(policyReadText, kRead);
  setText(okText, kOk);
  if (service) service->onValueChanged.add(this, &PrivacyPolicyPopup::OnValueChangeToggle);
  if (policy) policy->onValueChanged.add(this, &PrivacyPolicyPopup::OnValueChangeToggle);
  // The handler reads the page when it is clicked, not when it is added, so Open may run before or
  // after onStart.
  if (serviceRead) serviceRead->onClick.add(this, [this] { OpenURL(_serviceUrl); });
  if (policyRead) policyRead->onClick.add(this, [this] { OpenURL(_privacyUrl); });
  if (btnOk) btnOk->onClick.add(this, &PrivacyPolicyPopup::OnButtonOk);
  setOkEnabled(false);
}

void PrivacyPolicyPopup::OnValueChangeToggle(bool) {
  // Counted from the switches themselves rather than stepped by each report: a report that
  // repeats a value (a switch set twice to on) must not count as the second agreement.
  _toggleOnCount = (service && service->isOn() ? 1 : 0) + (policy && policy->isOn() ? 1 : 0);
  setOkEnabled(_toggleOnCount == 2);
}

void PrivacyPolicyPopup::OnButtonOk() {
  // OK goes off before the callback runs, so a second tap on it does not hand over the consent
  // again.
  setOkEnabled(false);
  if (_onClose) _onClose();
}

bool PrivacyPolicyPopup::okEnabled() const {
  return btnOk && btnOk->interactable();
}

void PrivacyPolicyPopup::setOkEnabled(bool enabled) {
  if (btnOk) btnOk->setInteractable(enabled);
  if (okText) okText->color = enabled ? activeTextColor : inactiveTextColor;
}

void PrivacyPolicyPopup::onUpdate() {
  if (isUpdateRefresh) refreshLayout();
}

// Runs at each update while isUpdateRefresh is on, so a wording changed at run time is taken up by
// the next one. Heights are passed back unchanged.
void PrivacyPolicyPopup::refreshLayout() {
  if (!serviceText || !privacyText || !serviceForm || !privacyForm || !bg) return;
  // The agreement texts take the width of what they say, so a longer wording widens its row.
  for (engine::ui::RectTransform* rect : {serviceText.get(), privacyText.get()})
    if (auto* text = rect->object().getComponent<engine::ui::Text>())
      rect->setSize({text->preferredWidth(), rect->size().y});
  // Both rows share the width of the wider text. With texts of 500 and 600 at x 20, the width is
  // 600 + 20 + 94 = 714, above the minimum of 660, so both rows become 714 wide and bg 714 + 94 =
  // 808.
  float width = std::max(serviceText->size().x, privacyText->size().x) +
                serviceText->anchoredPosition().x + TEXT_PADDING;
  if (width > FORM_WIDTH_MIN) {
    serviceForm->setSize({width, serviceForm->size().y});
    privacyForm->setSize({width, privacyForm->size().y});
  }
  bg->setSize({serviceForm->size().x + TEXT_PADDING, bg->size().y});
}

void PrivacyPolicyPopup::onDestroy() {
  // removeAll drops every listener of these controls, those added elsewhere too.
  if (service) service->onValueChanged.removeAll();
  if (policy) policy->onValueChanged.removeAll();
  if (serviceRead) serviceRead->onClick.removeAll();
  if (policyRead) policyRead->onClick.removeAll();
  if (btnOk) btnOk->onClick.removeAll();
}

}  // namespace Trova::Module::Utility::PrivacyPolicy
