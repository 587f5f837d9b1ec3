#include "platform/window/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A display a little slower than a multiple of the frame rate (119.9 Hz) still counts as that
// multiple; one well short of it (90 Hz for 60) runs every refresh rather than fall below.
constexpr double kMultipleSlack = 0.2;
// Refreshes seen before the interval is trusted.
constexpr size_t kMinSamples = 3;
// Intervals this far from the median (a share of it) are not the display's beat.
constexpr double kNearMedian = 0.25;

}  // namespace

double FramePacer::RefreshInterval() const {
  if (sampleCount_ < kMinSamples) return 0.0;
  // The median leaves out a refresh the browser was too busy for; the mean of the rest evens
  // out the jitter of each callback.
  std::array<double, kSamples> sorted = intervals_;
  const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(sampleCount_);
  const auto mid = sorted.begin() + static_cast<std::ptrdiff_t>(sampleCount_ / 2);
  std::nth_element(sorted.begin(), mid, end);
  const double median = *mid;
  double sum = 0.0;
  int count = 0;
  for (auto it = sorted.begin(); it != end; ++it) {
    if (std::abs(*it - median) > kNearMedian * median) continue;
    sum += *it;
    ++count;
  }
  return sum / count;
}

int FramePacer::RefreshesPerFrame(int frameRate) const {
  const double interval = RefreshInterval();
  if (frameRate <= 0 || interval <= 0.0) return 1;
  const double perFrame = 1.0 / (frameRate * interval);
  return std::max(1, static_cast<int>(std::floor(perFrame + kMultipleSlack)));
}

bool FramePacer::Refresh(double now, int frameRate) {
  if (started_) {
    intervals_[nextSample_] = now - lastRefresh_;
    nextSample_ = (nextSample_ + 1) % kSamples;
    sampleCount_ = std::min(sampleCount_ + 1, kSamples);
  }
  started_ = true;
  lastRefresh_ = now;

  if (!ranFrame_) {
    ranFrame_ = true;
    lastFrame_ = now;
    elapsed_ = 1.0 / (frameRate > 0 ? frameRate : 60);
    return true;
  }
  // Half a refresh early still counts: callbacks come a little late or early around the
  // display's beat.
  const int refreshes = RefreshesPerFrame(frameRate);
  if (refreshes > 1 && now - lastFrame_ < (refreshes - 0.5) * RefreshInterval()) return false;
  elapsed_ = now - lastFrame_;
  lastFrame_ = now;
  return true;
}

void FramePacer::Restart() {
  started_ = false;
  ranFrame_ = false;
}

}  // namespace engine
