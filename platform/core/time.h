// Frame time, physics step time, game time and the time scale of one world.
#pragma once

namespace engine {

class Time {
 public:
  // Game time of the last frame: real frame time (capped) times the time scale.
  float DeltaTime() const { return deltaTime_; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Game time since start; stands still at time scale 0.
  double GameTime() const { return gameTime_; }
  double RealTime() const { return realTime_; }
  float FixedDeltaTime() const { return fixedDeltaTime_; }
  void FixedDeltaTime(float seconds) { fixedDeltaTime_ = seconds; }
  float TimeScale() const { return timeScale_; }
  void TimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  int TargetFrameRate() const { return targetFrameRate_; }
  void TargetFrameRate(int fps) { targetFrameRate_ = fps; }
  long FrameCount() const { return frameCount_; }

  // Real time longer than this is clipped, so a stall does not explode physics.
  static constexpr float kMaxFrameTime = 1.0f / 3.0f;

  // Called by the world at the start of each frame with the real time elapsed.
  void BeginFrame(float realSeconds) {
    if (realSeconds > kMaxFrameTime) realSeconds = kMaxFrameTime;
    if (realSeconds < 0) realSeconds = 0;
    unscaledDeltaTime_ = realSeconds;
    deltaTime_ = realSeconds * timeScale_;
    gameTime_ += deltaTime_;
    realTime_ += realSeconds;
    ++frameCount_;
  }

 private:
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double gameTime_ = 0;
  double realTime_ = 0;
  float fixedDeltaTime_ = 1.0f / 50.0f;
  float timeScale_ = 1.0f;
  int targetFrameRate_ = -1;
  long frameCount_ = 0;
};

}  // namespace engine
