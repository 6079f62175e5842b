#pragma once
// Game time. Clocks accumulate in double; what the system reads is float32. A duration d is
// reached once elapsed >= d - kTimeEpsilon, so 60 frames of 1/60 s are exactly one second.

#include <cstdint>
#include <functional>

namespace engine {

constexpr double kFrameSeconds = 1.0 / 60.0;  // the logical frame rate in every mode
constexpr double kFixedStepSeconds = 0.02;    // one physics step of game time
constexpr int kMaxFixedStepsPerFrame = 5;
constexpr double kTimeEpsilon = 1e-5;

inline bool reached(double elapsed, double duration) { return elapsed >= duration - kTimeEpsilon; }

class Time {
 public:
  float deltaTime() const { return inFixedStep_ ? static_cast<float>(kFixedStepSeconds) : delta_; }
  float unscaledDeltaTime() const { return unscaledDelta_; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  uint64_t frameCount() const { return frame_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale > 0.f ? scale : 0.f; }
  bool inFixedStep() const { return inFixedStep_; }

  // Milliseconds since 1970; a test may inject its own clock.
  int64_t nowUnixMs() const;
  void setWallClock(std::function<int64_t()> clock) { wallClock_ = std::move(clock); }

  // Called by the frame loop.
  void beginFrame(double unscaledDt) {
    ++frame_;
    unscaledDelta_ = static_cast<float>(unscaledDt);
    delta_ = static_cast<float>(unscaledDt * timeScale_);
    unscaledTime_ += unscaledDt;
    time_ += unscaledDt * timeScale_;
  }
  double scaledStep(double unscaledDt) const { return unscaledDt * timeScale_; }
  void setInFixedStep(bool in) { inFixedStep_ = in; }

 private:
  float delta_ = 0.f;
  float unscaledDelta_ = 0.f;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  uint64_t frame_ = 0;
  float timeScale_ = 1.f;
  bool inFixedStep_ = false;
  std::function<int64_t()> wallClock_;
};

}  // namespace engine
