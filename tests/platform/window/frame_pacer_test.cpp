// The pacing of a display-driven loop: a frame every whole number of refreshes, never below the
// game's frame rate, evenly spaced, and game time that keeps real time.
#include "platform/window/frame_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Refresh times of a display at hz, with up to jitterMs either way around each beat (callbacks
// run a little late or early), from a fixed seed.
std::vector<double> Refreshes(double hz, double seconds, double jitterMs) {
  std::vector<double> times;
  uint32_t seed = 12345;
  for (int i = 0; i < static_cast<int>(seconds * hz); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double unit = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    times.push_back(10.0 + i / hz + (2.0 * unit - 1.0) * jitterMs / 1000.0);
  }
  return times;
}

struct Display {
  double hz;
  int refreshesPerFrame;
};

class FramePacerDisplayTest : public ::testing::TestWithParam<Display> {};

TEST_P(FramePacerDisplayTest, RunsEveryNthRefreshAndKeepsRealTime) {
  const Display display = GetParam();
  engine::FramePacer pacer;
  const std::vector<double> times = Refreshes(display.hz, 2.0, 0.5);
  double gameTime = 0.0;
  int frames = 0;
  std::vector<int> gaps;  // refreshes between frames run
  int sinceLast = 0;
  for (double t : times) {
    ++sinceLast;
    if (!pacer.Refresh(t, 60)) continue;
    gameTime += pacer.Elapsed();
    ++frames;
    gaps.push_back(sinceLast);
    sinceLast = 0;
  }
  EXPECT_EQ(pacer.RefreshesPerFrame(60), display.refreshesPerFrame);
  // Past the first few refreshes, where the display is being measured, the spacing is even.
  for (size_t i = 10; i < gaps.size(); ++i)
    ASSERT_EQ(gaps[i], display.refreshesPerFrame) << "frame " << i << " at " << display.hz << " Hz";
  const double realTime = times.back() - times.front() + 1.0 / 60;
  EXPECT_NEAR(gameTime, realTime, 1.0 / 60);
  EXPECT_NEAR(frames, 2.0 * display.hz / display.refreshesPerFrame, 12);
}

INSTANTIATE_TEST_SUITE_P(Displays, FramePacerDisplayTest,
                         ::testing::Values(Display{60, 1}, Display{90, 1}, Display{120, 2},
                                           Display{144, 2}, Display{240, 4}, Display{119.88, 2},
                                           Display{50, 1}),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.hz)) + "Hz";
                         });

TEST(FramePacerTest, ALateRefreshRunsOneLongerFrameAndKeepsTheRate) {
  engine::FramePacer pacer;
  std::vector<double> times = Refreshes(120, 1.0, 0.5);
  // The browser was busy: 50 ms without a refresh.
  for (size_t i = 60; i < times.size(); ++i) times[i] += 0.05;
  double gameTime = 0.0;
  for (double t : times)
    if (pacer.Refresh(t, 60)) gameTime += pacer.Elapsed();
  EXPECT_EQ(pacer.RefreshesPerFrame(60), 2);
  EXPECT_NEAR(gameTime, times.back() - times.front() + 1.0 / 60, 1.0 / 60);
}

TEST(FramePacerTest, RestartLeavesTheTimeAwayOut) {
  engine::FramePacer pacer;
  for (double t : Refreshes(120, 1.0, 0.5)) pacer.Refresh(t, 60);
  pacer.Restart();
  // Back after a minute hidden: one frame's time, and the display is still known as 120 Hz.
  ASSERT_TRUE(pacer.Refresh(71.0, 60));
  EXPECT_DOUBLE_EQ(pacer.Elapsed(), 1.0 / 60);
  EXPECT_FALSE(pacer.Refresh(71.0 + 1.0 / 120, 60));
  EXPECT_TRUE(pacer.Refresh(71.0 + 2.0 / 120, 60));
  EXPECT_NEAR(pacer.Elapsed(), 2.0 / 120, 1e-9);
  EXPECT_EQ(pacer.RefreshesPerFrame(60), 2);
}

TEST(FramePacerTest, WithoutAFrameRateEveryRefreshRuns) {
  engine::FramePacer pacer;
  int frames = 0;
  for (double t : Refreshes(144, 1.0, 0.5)) frames += pacer.Refresh(t, 0) ? 1 : 0;
  EXPECT_EQ(frames, 144);
}

}  // namespace
