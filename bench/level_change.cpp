// Level changes of the shipped game, headless, frame by frame: each change plays the level for
// a second, completes it (the real level number rises, as a finish does) and presses on to the
// next level (OnGameNextLevel, as the next-level button does), then plays the new level for a
// second. Every frame is timed, the press counted in the frame after it, as a press is.
//
//   level_change [--changes N]      (20 by default)
//
// Prints one line:
//   LEVEL_CHANGE_RESULT changes=… frames=… median_frame_us=… p99_frame_us=… max_frame_us=…
//     max_frame=… load_frames=… max_load_frame_us=… max_load_over_median=…
//     load_frames_over_budget=… longest=…
// where the load frames are those from the press to the frame after the new scene is in (its
// objects' first steps run), over budget those of them longer than a 60 Hz frame (nothing drawn
// here: the headless median frame is the game's own work alone, a few microseconds, so the
// budget is what a load frame must fit in), max_frame is the longest frame's number, longest
// what happened in it (the world's frame notes, "_" for blanks), and moments_us the median and
// longest frame of each kind of moment ("scene_#_pieces:310/812,scene_#_loaded:1500/2093,...").
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/shipped_game.h"
#include "game/flow/m_level.h"
#include "game/flow/m_observer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlayFrames = 60;
constexpr double kBudgetUs = 1e6 / 60;

struct Frame {
  double us;
  bool load;
  std::string notes;
};

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

}  // namespace

int main(int argc, char** argv) {
  int changes = 20;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--changes" && i + 1 < argc) {
      changes = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: level_change [--changes N]\n");
      return 2;
    }
  }
  if (changes < 1) {
    std::fprintf(stderr, "level_change: N must be at least 1\n");
    return 2;
  }

  bench::ShippedGame game;
  engine::World& world = game.world();
  std::vector<Frame> frames;
  frames.reserve(static_cast<size_t>(changes) * (3 * kPlayFrames + 8));
  const auto timed = [&](bool load, const auto& before) {
    const Clock::time_point start = Clock::now();
    before();
    game.host().Frame();
    frames.push_back({std::chrono::duration<double, std::micro>(Clock::now() - start).count(), load,
                      world.FrameNotes()});
  };
  const auto nothing = [] {};
  int done = 0;
  for (; done < changes; ++done) {
    timed(false, [] { game::M_Observer::OnGameStart.Raise(); });
    for (int f = 0; f < kPlayFrames; ++f) timed(false, nothing);
    const int from = world.LoadedSceneIndex();
    timed(true, [] {
      game::M_Level::I()->LevelNumberIncrease();
      game::M_Observer::OnGameNextLevel.Raise();
    });
    // Until the new scene is in and has run its first steps; a load that never ends stops it.
    int waited = 0;
    while (world.LoadedSceneIndex() == from && waited++ < kPlayFrames) timed(true, nothing);
    timed(true, nothing);
    if (world.LoadedSceneIndex() == from) {
      std::fprintf(stderr, "level_change: change %d did not load a new scene\n", done + 1);
      break;
    }
    for (int f = 0; f < kPlayFrames; ++f) timed(false, nothing);
  }

  // Each kind of moment's frames, its notes with numbers as "#": the median and the longest.
  std::map<std::string, std::vector<double>> moments;
  for (const Frame& f : frames) {
    if (f.notes.empty()) continue;
    std::string kind;
    for (char c : f.notes)
      if (!std::isdigit(static_cast<unsigned char>(c)))
        kind += c == ' ' ? '_' : c;
      else if (kind.empty() || kind.back() != '#')
        kind += '#';
    moments[kind].push_back(f.us);
  }
  std::string longestOf;
  for (const auto& [kind, us] : moments)
    longestOf += (longestOf.empty() ? "" : ",") + kind + ":" +
                 std::to_string(std::lround(Quantile(us, 0.5))) + "/" +
                 std::to_string(std::lround(*std::max_element(us.begin(), us.end())));

  std::vector<double> all, loads;
  const Frame* longest = &frames.front();
  for (const Frame& f : frames) {
    all.push_back(f.us);
    if (f.load) loads.push_back(f.us);
    if (f.us > longest->us) longest = &f;
  }
  const double median = Quantile(all, 0.5);
  const double maxLoad = loads.empty() ? 0 : *std::max_element(loads.begin(), loads.end());
  const auto overBudget =
      std::count_if(loads.begin(), loads.end(), [](double us) { return us > kBudgetUs; });
  // One field: its notes with "_" for blanks.
  std::string notes = longest->notes.empty() ? "-" : longest->notes;
  std::replace(notes.begin(), notes.end(), ' ', '_');
  std::printf(
      "LEVEL_CHANGE_RESULT changes=%d frames=%zu median_frame_us=%.1f p99_frame_us=%.1f "
      "max_frame_us=%.1f max_frame=%ld load_frames=%zu max_load_frame_us=%.1f "
      "max_load_over_median=%.2f load_frames_over_budget=%ld longest=%s moments_us=%s\n",
      done, frames.size(), median, Quantile(all, 0.99), longest->us,
      static_cast<long>(longest - frames.data()) + 1, loads.size(), maxLoad,
      median > 0 ? maxLoad / median : 0.0, static_cast<long>(overBudget), notes.c_str(),
      longestOf.c_str());
  return done == changes ? 0 : 1;
}
