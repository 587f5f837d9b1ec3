// Frame times of a run, for the performance notes: the work of each frame (events, the world's
// frame with its end step, drawing finished on the GPU, the swap) and the time from one frame's
// start to the next. The slowest frames keep what happened in them (the world's frame notes: a
// scene loaded, a screen pushed), so a stall can be named, and each kind of moment keeps its
// longest frame. Where the host can tell, each frame's work is also split into its phases on the
// main thread, which is what a frame waits for in wall time (a sample profile only says where the
// CPU goes in total).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A frame's work on the main thread, in seconds: the game (events, the world's frame, its end
// step), gathering the drawing and queueing its draw calls (software GL sets up every triangle
// there), waiting for the GPU to finish them, and the swap (the copy to the display).
struct FramePhases {
  double game = 0, queue = 0, gpuWait = 0, swap = 0;
};

class FrameStats {
 public:
  // A frame's work and interval in seconds, with the notes of what happened in it ("; "
  // between them, empty when nothing of note did), and its phases where they were timed.
  void Add(double workSeconds, double intervalSeconds, std::string_view notes = {},
           const FramePhases* phases = nullptr);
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
    std::optional<FramePhases> phases;  // where the frame timed them
  };
  // The slowest frames, slowest first (at most kSlowest), with their phases where timed.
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

  // The median and P99 of each phase (seconds), over the frames that timed theirs.
  FramePhases MedianPhases() const { return PhaseQuantile(0.5); }
  FramePhases P99Phases() const { return PhaseQuantile(0.99); }

  // Three lines: frames, median, P99, max and mean work, median interval (ms); the slowest
  // frames with their notes and phases; each kind of moment's longest frame over the median. A
  // fourth with the phases' medians and P99 where frames timed them.
  std::string Summary() const;

 private:
  static double Quantile(std::vector<double> values, double q);
  void NoteMoment(std::string_view kind, double work);
  FramePhases PhaseQuantile(double q) const;

  std::vector<double> work_, interval_;
  std::array<std::vector<double>, 4> phases_;  // in FramePhases' order
  std::vector<Slow> slowest_;
  std::map<std::string, Moment, std::less<>> moments_;
};

}  // namespace engine
