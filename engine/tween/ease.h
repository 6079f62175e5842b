#pragma once
// Easing curves: how a tween's progress (0 at its start, 1 at its end) reads as the share of the
// change that is shown. Every curve gives exactly 0 at 0 and exactly 1 at 1, so end values are
// exact whatever the curve.

#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

constexpr float kDefaultBackOvershoot = 1.70158f;
constexpr float kDefaultElasticAmplitude = 1.f;
constexpr float kDefaultElasticPeriod = 0.3f;  // a share of the tween's span, not seconds

// A curve with its parameters: the overshoot of the Back curves, the amplitude (below 1 reads as
// 1) and period of the Elastic ones. Other curves ignore them.
struct EaseCurve {
  Ease ease = Ease::Linear;
  float overshoot = kDefaultBackOvershoot;
  float amplitude = kDefaultElasticAmplitude;
  float period = kDefaultElasticPeriod;

  EaseCurve() = default;
  EaseCurve(Ease e) : ease(e) {}  // a bare ease converts: setEase(Ease::OutBack)
  // One number for either family, as callers name it: overshoot for Back, amplitude for Elastic.
  EaseCurve(Ease e, float overshootOrAmplitude, float elasticPeriod = kDefaultElasticPeriod);

  // Progress at or below 0 gives 0, at or above 1 gives 1.
  float evaluate(float t) const;
  bool isLinear() const { return ease == Ease::Linear; }
};

inline float evaluateEase(Ease ease, float t) {
  return EaseCurve(ease).evaluate(t);
}

// "OutBack" for Ease::OutBack, for diagnostics.
std::string_view easeName(Ease ease);

}  // namespace engine
