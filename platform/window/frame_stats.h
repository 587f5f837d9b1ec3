// Frame times of a run, for the performance notes: the work of each frame (events, the world's
// frame, drawing finished on the GPU) and the time from one frame's start to the next.
#pragma once

#include <string>
#include <vector>

namespace engine {

class FrameStats {
 public:
  void Add(double workSeconds, double intervalSeconds);
  size_t Count() const { return work_.size(); }
  // In seconds; 0 without frames.
  double MedianWork() const { return Median(work_); }
  double MeanWork() const;
  double MaxWork() const;
  double MedianInterval() const { return Median(interval_); }
  // One line: frames, median, mean and max work, median interval, in milliseconds.
  std::string Summary() const;

 private:
  static double Median(std::vector<double> values);
  std::vector<double> work_, interval_;
};

}  // namespace engine
