/*
 * Collects the times of a run's frames and turns them into a printable summary. Adding a frame
 * appends its figures to growing vectors, tallies its notes by kind and, if it is slow enough,
 * places it in a short list sorted slowest first. Medians and percentiles are worked out from the
 * full vectors when asked for, on a copy. Times are held in seconds and become milliseconds in the
 * text.
 */
#include "platform/window/frame_stats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace engine {

namespace {

// A note's kind: its runs of digits become one "#".
std::string KindOf(std::string_view note) {
  std::string kind;
  for (size_t i = 0; i < note.size(); ++i) {
    // The cast matters: std::isdigit is undefined for negative values, which a plain char outside
    // ASCII can have.
    if (!std::isdigit(static_cast<unsigned char>(note[i]))) {
      kind += note[i];
      continue;
    }
    // The loop below skips the rest of the run, so "level 12 of 30" becomes "level # of #".
    kind += '#';
    while (i + 1 < note.size() && std::isdigit(static_cast<unsigned char>(note[i + 1]))) ++i;
  }
  return kind;
}

// phases_, PhaseQuantile and the names in Summary rely on this order; change them together.
std::array<double, 4> Parts(const FramePhases& p) {
  return {p.game, p.queue, p.gpuWait, p.swap};
}

}  // namespace

void FrameStats::Add(double workSeconds, double intervalSeconds, std::string_view notes,
                     const FramePhases* phases) {
  work_.push_back(workSeconds);
  interval_.push_back(intervalSeconds);
  if (phases) {
    const std::array<double, 4> parts = Parts(*phases);
    for (size_t i = 0; i < parts.size(); ++i) phases_[i].push_back(parts[i]);
  }
  const long frame = static_cast<long>(work_.size());
  if (frame == 1) NoteMoment("first frame", workSeconds);
  for (size_t at = 0; at < notes.size();) {
    size_t end = notes.find("; ", at);
    // The last note has no separator after it: at then lands past the size and ends the loop.
    if (end == std::string_view::npos) end = notes.size();
    if (end > at) NoteMoment(KindOf(notes.substr(at, end - at)), workSeconds);
    at = end + 2;
  }
  // Once the list is full, a frame that ties its last entry is dropped, so the earlier one stays.
  if (slowest_.size() == kSlowest && workSeconds <= slowest_.back().work) return;
  // The list descends, hence the reversed comparison: with 9, 7, 5 a new 7 goes after its equal,
  // before the 5.
  const auto at = std::upper_bound(slowest_.begin(), slowest_.end(), workSeconds,
                                   [](double w, const Slow& s) { return w > s.work; });
  slowest_.insert(
      at, {frame, workSeconds, frame == 1 && notes.empty() ? "first frame" : std::string(notes),
           phases ? std::optional(*phases) : std::nullopt});
  if (slowest_.size() > kSlowest) slowest_.pop_back();
}

void FrameStats::NoteMoment(std::string_view kind, double work) {
  auto it = moments_.find(kind);
  if (it == moments_.end()) it = moments_.emplace(std::string(kind), Moment{}).first;
  it->second.maxWork = std::max(it->second.maxWork, work);
  ++it->second.frames;
}

// Takes its values by copy because nth_element reorders them.
double FrameStats::Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0.0;
  if (q == 0.5) {
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(middle), values.end());
    if (values.size() % 2 == 1) return values[middle];
    // An even count averages the two middle values: of 4, 1, 3, 2 upper is 3, the largest before
    // it 2, the median 2.5.
    const double upper = values[middle];
    return (upper + *std::max_element(values.begin(), values.begin() + static_cast<long>(middle))) /
           2.0;
  }
  // Nearest rank: 150 values at 0.99 give 148.5, rounded up to rank 149, index 148.
  const size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(values.size())));
  const size_t at = std::clamp<size_t>(rank, 1, values.size()) - 1;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
  return values[at];
}

// Each phase is ranked by itself, so the four figures may come from different frames and need not
// add up to one frame's work.
FramePhases FrameStats::PhaseQuantile(double q) const {
  return {Quantile(phases_[0], q), Quantile(phases_[1], q), Quantile(phases_[2], q),
          Quantile(phases_[3], q)};
}

double FrameStats::P99Work() const {
  return Quantile(work_, 0.99);
}

double FrameStats::MeanWork() const {
  if (work_.empty()) return 0.0;
  return std::accumulate(work_.begin(), work_.end(), 0.0) / static_cast<double>(work_.size());
}

double FrameStats::MaxWork() const {
  return work_.empty() ? 0.0 : *std::max_element(work_.begin(), work_.end());
}

std::string FrameStats::Summary() const {
  const double median = MedianWork();
  char line[320];
  std::snprintf(line, sizeof line,
                "frame stats: %zu frames, work median %.2f ms, P99 %.2f ms (%.2fx), max %.2f ms, "
                "mean %.2f ms; frame interval median %.2f ms",
                Count(), median * 1e3, P99Work() * 1e3, median > 0 ? P99Work() / median : 0.0,
                MaxWork() * 1e3, MeanWork() * 1e3, MedianInterval() * 1e3);
  std::string out = line;
  out += "\nslowest frames:";
  for (const Slow& s : slowest_) {
    std::snprintf(line, sizeof line, " %.2f ms frame %ld (%s", s.work * 1e3, s.frame,
                  s.notes.empty() ? "nothing of note" : s.notes.c_str());
    out += line;
    if (const auto& p = s.phases) {
      std::snprintf(line, sizeof line, "; game %.2f, queueing %.2f, GPU %.2f, swap %.2f ms",
                    p->game * 1e3, p->queue * 1e3, p->gpuWait * 1e3, p->swap * 1e3);
      out += line;
    }
    out += ");";
  }
  out += "\nlongest frame of each moment, over the median:";
  for (const auto& [kind, m] : moments_) {
    std::snprintf(line, sizeof line, " %s %.2f ms %.2fx (%ld frames);", kind.c_str(),
                  m.maxWork * 1e3, median > 0 ? m.maxWork / median : 0.0, m.frames);
    out += line;
  }
  // Add fills the four phase vectors together, so an empty first one means no frame was timed.
  if (phases_[0].empty()) return out;
  const std::array<double, 4> mid = Parts(MedianPhases()), p99 = Parts(P99Phases());
  static constexpr const char* kNames[] = {"game", "gathering and queueing the draws",
                                           "waiting for the GPU", "swap"};
  out += "\nphases on the main thread, median / P99:";
  for (size_t i = 0; i < mid.size(); ++i) {
    std::snprintf(line, sizeof line, " %s %.2f / %.2f ms;", kNames[i], mid[i] * 1e3, p99[i] * 1e3);
    out += line;
  }
  return out;
}

}  // namespace engine
