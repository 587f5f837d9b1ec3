// Frame times of a run, for the performance notes: the work of each frame (events, the world's
// frame with its end step, drawing finished on the GPU, the swap) and the time from one frame's
// start to the next. The slowest frames keep what happened in them (the world's frame notes: a
// scene loaded, a screen pushed), so a stall can be named, and each kind of moment keeps its
// longest frame.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FrameStats {
 public:
  // A frame's work and interval in seconds, with the notes of what happened in it ("; "
  // between them, empty when nothing of note did).
  void Add(double workSeconds, double intervalSeconds, std::string_view notes = {});
  size_t Count() const { return work_.size(); }
  // In seconds; 0 without frames.
  double MedianWork() const { return Quantile(work_, 0.5); }
  // The work that 99 frames in 100 stay within (nearest rank).
  double P99Work() const;
  double MeanWork() const;
  double MaxWork() const;
  double MedianInterval() const { return Quantile(interval_, 0.5); }

  struct Slow {
    long frame;  // the first frame is 1
    double work;
    std::string notes;
  };
  // The slowest frames, slowest first (at most kSlowest).
  const std::vector<Slow>& Slowest() const { return slowest_; }
  static constexpr size_t kSlowest = 6;

  struct Moment {
    double maxWork = 0;
    long frames = 0;
  };
  // The longest frame of each kind of moment: the first frame, and every note with the words
  // after its first number dropped ("scene 2 loaded" and "scene 3 loaded" are one kind,
  // "scene # loaded").
  const std::map<std::string, Moment, std::less<>>& Moments() const { return moments_; }

  // Three lines: frames, median, P99, max and mean work, median interval (ms); the slowest
  // frames with their notes; each kind of moment's longest frame over the median.
  std::string Summary() const;

 private:
  static double Quantile(std::vector<double> values, double q);
  void NoteMoment(std::string_view kind, double work);

  std::vector<double> work_, interval_;
  std::vector<Slow> slowest_;
  std::map<std::string, Moment, std::less<>> moments_;
};

}  // namespace engine
