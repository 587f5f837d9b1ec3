/*
 * Checks when coroutines started on a component run, wait and end. Runner holds the routines,
 * which record their progress in steps; the tests start them with StartRoutine and move time on in
 * frames of 1/60 s. RoutineCount shows whether a routine has ended, which the recorded steps alone
 * cannot tell.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace {

std::vector<std::string> steps;

class Runner : public engine::Component {
 public:
  engine::Routine Frames() {
    steps.push_back("start");
    co_await engine::NextFrame();
    steps.push_back("frame " + std::to_string(world().time().FrameCount()));
    co_await engine::NextFrame();
    steps.push_back("frame " + std::to_string(world().time().FrameCount()));
  }
  engine::Routine Wait(float seconds) {
    co_await engine::WaitSeconds(seconds);
    steps.push_back("waited at frame " + std::to_string(world().time().FrameCount()));
  }
  // Waits first, so that the exception arises inside a frame and not in StartRoutine.
  engine::Routine Throws() {
    co_await engine::NextFrame();
    throw std::runtime_error("routine failed");
  }
  engine::Routine StopsItself() {
    co_await engine::NextFrame();
    // The routine runs on up to its next co_await and is ended there, so "never" is not recorded.
    StopAllRoutines();
    steps.push_back("still running until it waits");
    co_await engine::NextFrame();
    steps.push_back("never");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { steps.clear(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60.0f);
  }
  engine::LogRecorder log;
  engine::World world;
  // Made from world, so it must be declared after it.
  Runner& runner = world.CreateObject("r").AddComponent<Runner>();
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOnceAFrame) {
  // One frame passes first, so the routine starts at frame count 1 and wakes in frames 2 and 3,
  // where it ends.
  Frames(1);
  runner.StartRoutine(runner.Frames());
  EXPECT_EQ(steps, (std::vector<std::string>{"start"}));
  Frames(3);
  EXPECT_EQ(steps, (std::vector<std::string>{"start", "frame 2", "frame 3"}));
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(RoutineTest, WaitsFollowGameTimeAndStandStillAtTimeScaleZero) {
  runner.StartRoutine(runner.Wait(0.5f));
  // 29 frames give 29/60 s, about 0.483 and short of 0.5. The 100 frames at scale 0 add nothing,
  // and the 30th moving one completes the wait: 29 + 100 + 1 = 130.
  Frames(29);
  EXPECT_TRUE(steps.empty());
  world.time().TimeScale(0);
  Frames(100);
  EXPECT_TRUE(steps.empty());
  world.time().TimeScale(1);
  Frames(1);
  EXPECT_EQ(steps, (std::vector<std::string>{"waited at frame 130"}));
}

TEST_F(RoutineTest, EndWhenTheObjectIsDeactivatedOrDestroyedOrStopped) {
  runner.StartRoutine(runner.Wait(1));
  runner.object().SetActive(false);
  EXPECT_EQ(world.RoutineCount(), 0u);
  runner.object().SetActive(true);
  runner.StartRoutine(runner.Wait(1));
  runner.StartRoutine(runner.Wait(1));
  runner.StopAllRoutines();
  EXPECT_EQ(world.RoutineCount(), 0u);
  runner.StartRoutine(runner.Wait(1));
  world.Destroy(runner.object());
  Frames(1);
  EXPECT_EQ(world.RoutineCount(), 0u);
  EXPECT_TRUE(steps.empty());
}

TEST_F(RoutineTest, InactiveObjectsCannotStartRoutines) {
  runner.object().SetActive(false);
  // Calling Frames() only makes the coroutine; since the start is refused, not even "start" is
  // recorded.
  runner.StartRoutine(runner.Frames());
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithAnErrorLine) {
  runner.StartRoutine(runner.Throws());
  Frames(2);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), (std::vector<std::string>{"routine failed"}));
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
  runner.StartRoutine(runner.StopsItself());
  Frames(3);
  EXPECT_EQ(steps, (std::vector<std::string>{"still running until it waits"}));
  EXPECT_EQ(world.RoutineCount(), 0u);
}

}  // namespace
