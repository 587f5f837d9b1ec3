#include "platform/window/frame_stats.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace engine {

void FrameStats::Add(double workSeconds, double intervalSeconds) {
  work_.push_back(workSeconds);
  interval_.push_back(intervalSeconds);
}

double FrameStats::Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(middle), values.end());
  if (values.size() % 2 == 1) return values[middle];
  const double upper = values[middle];
  return (upper + *std::max_element(values.begin(), values.begin() + static_cast<long>(middle))) /
         2.0;
}

double FrameStats::MeanWork() const {
  if (work_.empty()) return 0.0;
  return std::accumulate(work_.begin(), work_.end(), 0.0) / static_cast<double>(work_.size());
}

double FrameStats::MaxWork() const {
  return work_.empty() ? 0.0 : *std::max_element(work_.begin(), work_.end());
}

std::string FrameStats::Summary() const {
  char line[200];
  std::snprintf(line, sizeof line,
                "frame stats: %zu frames, work median %.2f ms, mean %.2f ms, max %.2f ms; "
                "frame interval median %.2f ms",
                Count(), MedianWork() * 1e3, MeanWork() * 1e3, MaxWork() * 1e3,
                MedianInterval() * 1e3);
  return line;
}

}  // namespace engine
