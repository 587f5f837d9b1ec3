// Which of the display's refreshes run a frame of the game, where the display drives the loop
// (a page's animation frames come at the display's rate: 60, 90, 120, 144 Hz ...). A frame runs
// every n-th refresh, n the whole number of refreshes that comes nearest the game's frame rate
// without going below it: every refresh at 60 and 90 Hz, every second one at 120 and 144 Hz.
// The shown images stay evenly spaced (a 90 Hz display never alternates one and two refreshes),
// and each frame is given the real time since the last, so the game keeps real time whatever
// the display.
//
//   engine::FramePacer pacer;
//   // at each refresh, now in seconds:
//   if (pacer.Refresh(now, targetFrameRate)) world.Frame(pacer.Elapsed());
#pragma once

#include <array>
#include <cstddef>

namespace engine {

class FramePacer {
 public:
  // A refresh at now (seconds on a steady clock); true when a frame runs at it. With no
  // frame rate (0 or less) every refresh runs one.
  bool Refresh(double now, int frameRate);
  // The real time from the last frame run to this one; a first frame (or the first after
  // Restart) is given one frame's time.
  double Elapsed() const { return elapsed_; }
  // The display's refresh interval as measured (the median of the last refreshes); 0 until a
  // few have been seen.
  double RefreshInterval() const;
  // Refreshes per frame at this frame rate on the display as measured.
  int RefreshesPerFrame(int frameRate) const;
  // After a pause (a hidden page): the time away counts neither as a frame's time nor as a
  // refresh interval.
  void Restart();

 private:
  static constexpr size_t kSamples = 15;
  std::array<double, kSamples> intervals_{};
  size_t sampleCount_ = 0;
  size_t nextSample_ = 0;
  bool started_ = false;
  double lastRefresh_ = 0.0;
  double lastFrame_ = 0.0;
  bool ranFrame_ = false;
  double elapsed_ = 0.0;
};

}  // namespace engine
