#pragma once
// The game clock: scaled time that stands still at timeScale 0, and unscaled real time. In fixed-step mode every
// frame advances by the same real interval, which makes tests and headless runs repeatable.
#include <cstdint>

namespace lip {

class GameClock {
public:
    double time() const { return time_; }                 // scaled seconds since start
    float deltaTime() const { return deltaTime_; }        // scaled, clamped to maximumDeltaTime
    double unscaledTime() const { return unscaledTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float maximumDeltaTime() const { return maxDelta_; }
    void SetMaximumDeltaTime(float s) { maxDelta_ = s; }
    int64_t frameCount() const { return frameCount_; }

    bool fixedStep() const { return fixedStep_; }
    float fixedStepDelta() const { return fixedDelta_; }
    void SetFixedStep(bool on, float delta = 1.0f / 60.0f) {
        fixedStep_ = on;
        fixedDelta_ = delta;
    }

    // The real interval the last frame advanced by: fed back to Advance outside fixed-step mode, it reproduces the
    // frame exactly (session replays).
    double realStep() const { return realStep_; }

    // Advances one frame. realElapsed is the wall-clock time since the previous frame; ignored in fixed-step mode.
    void Advance(double realElapsed) {
        double real = fixedStep_ ? fixedDelta_ : (realElapsed < 0 ? 0 : realElapsed);
        realStep_ = real;
        unscaledDeltaTime_ = static_cast<float>(real);
        unscaledTime_ += real;
        double clamped = real > maxDelta_ ? maxDelta_ : real;
        deltaTime_ = static_cast<float>(clamped * timeScale_);
        time_ += deltaTime_;
        ++frameCount_;
    }

private:
    double time_ = 0, unscaledTime_ = 0, realStep_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    float timeScale_ = 1.0f;
    float maxDelta_ = 1.0f / 3.0f;
    float fixedDelta_ = 1.0f / 60.0f;
    bool fixedStep_ = false;
    int64_t frameCount_ = 0;
};

}  // namespace lip
