/*
 * Computes the eased share for a tween's progress. evaluate settles progress outside the open
 * range 0 to 1 first, so the formulas and helpers only see values strictly between. The InOut
 * curves join two scaled halves at 0.5. Back and Elastic curves may leave the range 0 to 1 on the
 * way, so callers must not rely on it.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/math/math.h"

namespace engine {
namespace {

constexpr float kTwoPi = 2.f * kPi;

// Four parabolas of equal steepness. As k is d squared, the first reaches 1 at t = 1/d; the next
// ones dip to 0.75, 0.9375 and 0.984375 and return to 1 each time, the last at t = 1.
float outBounce(float t) {
  constexpr float k = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.f / d) return k * t * t;
  if (t < 2.f / d) {
    t -= 1.5f / d;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return k * t * t + 0.984375f;
}

// The phase shift that makes an elastic curve start (or end) at rest for this amplitude.
float elasticShift(float& amplitude, float period) {
  // The amplitude is raised in the caller's variable too, because the curve must use the same
  // value as the shift. Below 1, asin would get an argument above 1 and return NaN. At exactly 1
  // both branches give a quarter period.
  if (amplitude < 1.f) {
    amplitude = 1.f;
    return period / 4.f;
  }
  return period / kTwoPi * std::asin(1.f / amplitude);
}

// Expects n of at least 1; a smaller n still returns t.
float power(float t, int n) {
  float r = t;
  for (int i = 1; i < n; ++i) r *= t;
  return r;
}

float inPow(float t, int n) {
  return power(t, n);
}
// The In curve turned around in both directions: for n = 3 and t = 0.5 it gives 1 - 0.125 = 0.875.
float outPow(float t, int n) {
  return 1.f - power(1.f - t, n);
}
// Each half is a power curve at half size. For n = 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
float inOutPow(float t, int n) {
  if (t < 0.5f) return 0.5f * power(2.f * t, n);
  return 1.f - 0.5f * power(2.f * (1.f - t), n);
}

}  // namespace

// The one number is stored in both fields, as evaluate reads only the field that belongs to the
// curve. A period of 0 or less falls back to the default, since the elastic formulas divide by it.
EaseCurve::EaseCurve(Ease e, float overshootOrAmplitude, float elasticPeriod) : ease(e) {
  overshoot = overshootOrAmplitude;
  amplitude = overshootOrAmplitude;
  period = elasticPeriod > 0.f ? elasticPeriod : kDefaultElasticPeriod;
}

// The end checks are what make the ends exact: the InExpo formula alone would give 2^-10, about
// 0.001, at 0.
float EaseCurve::evaluate(float t) const {
  if (!(t > 0.f)) return 0.f;  // NaN reads as the start
  if (t >= 1.f) return 1.f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1.f);
    case Ease::InQuad:
      return inPow(t, 2);
    case Ease::OutQuad:
      return outPow(t, 2);
    case Ease::InOutQuad:
      return inOutPow(t, 2);
    case Ease::InCubic:
      return inPow(t, 3);
    case Ease::OutCubic:
      return outPow(t, 3);
    case Ease::InOutCubic:
      return inOutPow(t, 3);
    case Ease::InQuart:
      return inPow(t, 4);
    case Ease::OutQuart:
      return outPow(t, 4);
    case Ease::InOutQuart:
      return inOutPow(t, 4);
    case Ease::InQuint:
      return inPow(t, 5);
    case Ease::OutQuint:
      return outPow(t, 5);
    case Ease::InOutQuint:
      return inOutPow(t, 5);
    case Ease::InExpo:
      return std::exp2(10.f * (t - 1.f));
    case Ease::OutExpo:
      return 1.f - std::exp2(-10.f * t);
    case Ease::InOutExpo:
      if (t < 0.5f) return 0.5f * std::exp2(20.f * t - 10.f);
      return 1.f - 0.5f * std::exp2(-20.f * t + 10.f);
    case Ease::InCirc:
      return 1.f - std::sqrt(1.f - t * t);
    case Ease::OutCirc: {
      float u = t - 1.f;
      return std::sqrt(1.f - u * u);
    }
    case Ease::InOutCirc: {
      if (t < 0.5f) return 0.5f * (1.f - std::sqrt(1.f - 4.f * t * t));
      float u = 2.f * t - 2.f;
      return 0.5f * (std::sqrt(1.f - u * u) + 1.f);
    }
    case Ease::InBack: {
      float s = overshoot;
      // Negative while t < s / (s + 1), about 0.63 for the default overshoot; t = 0.5 gives about
      // -0.088.
      return t * t * ((s + 1.f) * t - s);
    }
    case Ease::OutBack: {
      float s = overshoot;
      float u = t - 1.f;
      return u * u * ((s + 1.f) * u + s) + 1.f;
    }
    case Ease::InOutBack: {
      // Each half is drawn at half height, which would shrink the overshoot; the larger s makes up
      // for part of that.
      float s = overshoot * 1.525f;
      float u = 2.f * t;
      if (u < 1.f) return 0.5f * (u * u * ((s + 1.f) * u - s));
      u -= 2.f;
      return 0.5f * (u * u * ((s + 1.f) * u + s) + 2.f);
    }
    case Ease::InElastic: {
      // A local copy, because elasticShift may raise it and evaluate is const.
      float a = amplitude;
      float s = elasticShift(a, period);
      float u = t - 1.f;
      return -(a * std::exp2(10.f * u) * std::sin((u - s) * kTwoPi / period));
    }
    case Ease::OutElastic: {
      float a = amplitude;
      float s = elasticShift(a, period);
      // The shift makes the sine equal -1/a at t = 0, so the curve starts from -1 + 1 = 0 for any
      // amplitude.
      return a * std::exp2(-10.f * t) * std::sin((t - s) * kTwoPi / period) + 1.f;
    }
    case Ease::InOutElastic: {
      float a = amplitude;
      float s = elasticShift(a, period);
      // u runs from -1 to 1, so the swings grow towards the middle and fade after it. Both
      // branches meet at 0.5 when u is 0.
      float u = 2.f * t - 1.f;
      if (u < 0.f) return -0.5f * (a * std::exp2(10.f * u) * std::sin((u - s) * kTwoPi / period));
      return 0.5f * a * std::exp2(-10.f * u) * std::sin((u - s) * kTwoPi / period) + 1.f;
    }
    case Ease::InBounce:
      // OutBounce played backwards and upside down, so the small bounces come first.
      return 1.f - outBounce(1.f - t);
    case Ease::OutBounce:
      return outBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return 0.5f * (1.f - outBounce(1.f - 2.f * t));
      return 0.5f * outBounce(2.f * t - 1.f) + 0.5f;
  }
  // Reached only by a value that is no enumerator, which then reads as linear.
  return t;
}

std::string_view easeName(Ease ease) {
  // Indexed by the enum's value, so the order must match Ease exactly: OutBack is 23 in both. A
  // new curve needs its name at the same place.
  static constexpr std::string_view kNames[] = {
      "Linear",     "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
      "InOutQuad",  "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
      "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
      "InOutExpo",  "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
      "InOutBack",  "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
      "InOutBounce"};
  auto i = static_cast<size_t>(ease);
  return i < std::size(kNames) ? kNames[i] : "?";
}

}  // namespace engine
