// Drawn poses: between two physics steps a moving body is drawn where it would be at that moment,
// between its poses of the last two steps; the simulation's own poses never change for it.
#include <gtest/gtest.h>

#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {
namespace {

struct PhaseCase {
  const char* name;
  float frameTime;
  int frames;
  // What the frames leave: the body's z, the phase towards the next step, the drawn z.
  float z;
  float phase;
  float drawnZ;
};

// A body gliding along +z at 5 units a second moves 0.1 a step; it is drawn one step behind
// the clock, which is where the line through its two last steps puts it.
class StepPhaseTest : public PhysicsParamTest<PhaseCase> {};

TEST_P(StepPhaseTest, ABodyIsDrawnBetweenItsLastTwoStepsByThePhase) {
  const PhaseCase& c = GetParam();
  engine::Rigidbody& body = Ball("ball", {0, 2, 0});
  body.useGravity = false;
  engine::Object& mark = Make("mark", {0, 3, 0}, &body.object());
  for (int i = 0; i < c.frames; ++i) {
    world.Frame(c.frameTime);
    if (i == 0) body.Velocity({0, 0, 5});
  }
  EXPECT_NEAR(world.StepPhase(), c.phase, 1e-4f);
  ASSERT_NEAR(body.Position().z, c.z, 1e-4f);
  EXPECT_NEAR(body.DrawnPosition().z, c.drawnZ, 1e-4f);
  {
    const engine::DrawnPoses drawn(world);
    EXPECT_NEAR(body.transform().Position().z, c.drawnZ, 1e-4f);
    // What rides on the body is drawn with it.
    EXPECT_NEAR(mark.transform().Position().z, c.drawnZ, 1e-4f);
    // The simulation keeps its own pose.
    EXPECT_NEAR(body.Position().z, c.z, 1e-4f);
  }
  EXPECT_NEAR(body.transform().Position().z, c.z, 1e-4f);
  EXPECT_NEAR(mark.transform().Position().y, 3.0f, 1e-4f);
}

// The glide starts after the first frame, so the first step to move it is the first one of
// frame 2 or later.
INSTANTIATE_TEST_SUITE_P(
    Phases, StepPhaseTest,
    ::testing::Values(
        // 200 frames a second, four a step: frames 4 and 8 step.
        PhaseCase{"QuarterStepsOnAStep", 0.005f, 8, 0.2f, 0.0f, 0.1f},
        PhaseCase{"QuarterStepsAQuarterOn", 0.005f, 9, 0.2f, 0.25f, 0.125f},
        PhaseCase{"QuarterStepsThreeQuartersOn", 0.005f, 11, 0.2f, 0.75f, 0.175f},
        // 60 frames a second: frame 1 has no step, frame 6 ends on one.
        PhaseCase{"SixtyHertzTwoThirdsOn", 1.0f / 60.0f, 2, 0.1f, 2.0f / 3.0f, 0.2f / 3.0f},
        PhaseCase{"SixtyHertzHalfOn", 1.0f / 60.0f, 3, 0.2f, 0.5f, 0.15f},
        PhaseCase{"SixtyHertzOnAStep", 1.0f / 60.0f, 6, 0.5f, 0.0f, 0.4f},
        // 120 frames a second: more than half the frames have no step at all.
        PhaseCase{"HundredTwentyHertz", 1.0f / 120.0f, 7, 0.2f, 11.0f / 12.0f,
                  0.1f + 1.1f / 12.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ABodyThatStoppedIsDrawnWhereItIsAndAKinematicMoveIsDrawnSwept) {
  engine::Rigidbody& runner = Runner({0, 1, 0});
  Step();
  // Still: drawn where it stands at any phase.
  world.Frame(0.01f);
  EXPECT_NEAR(runner.DrawnPosition().x, 0.0f, 1e-5f);
  // Moved by one unit in the step: half a step later it is drawn half way there.
  runner.MovePosition({1, 1, 0});
  world.Frame(0.01f);
  world.Frame(0.01f);
  EXPECT_NEAR(runner.Position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(world.StepPhase(), 0.5f, 1e-4f);
  EXPECT_NEAR(runner.DrawnPosition().x, 0.5f, 1e-4f);
  // No move in the next step: it is drawn at rest again.
  Step();
  EXPECT_NEAR(runner.DrawnPosition().x, 1.0f, 1e-5f);
  {
    const engine::DrawnPoses drawn(world);
    EXPECT_NEAR(runner.transform().Position().x, 1.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace physics_test
