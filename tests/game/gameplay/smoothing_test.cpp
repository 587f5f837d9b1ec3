// The smoothing step against values worked out by hand, and its overshoot guard.
#include "game/gameplay/smoothing.h"

#include <gtest/gtest.h>

namespace {

TEST(SmoothingTest, OneStepMatchesTheFormula) {
  // s = 1, dt = 0.5: omega = 2, x = 1, e = 1 / (1 + 1 + 0.48 + 0.235) = 1 / 2.715.
  float v = 0;
  const float out = game::SmoothDamp(0.0f, 10.0f, v, 1.0f, 0.5f);
  const float e = 1.0f / 2.715f;
  // d = -10, t = (0 + 2 * -10) * 0.5 = -10, v = (0 - 2 * -10) * e, out = 10 + (-20) * e.
  EXPECT_NEAR(out, 10.0f - 20.0f * e, 1e-5f);
  EXPECT_NEAR(v, 20.0f * e, 1e-5f);
}

TEST(SmoothingTest, ATinySmoothingTimeIsAlmostImmediateAndTheGuardStopsOvershoots) {
  float v = 3;
  // s = 0 counts as 0.0001 s: one frame all but reaches the target.
  EXPECT_NEAR(game::SmoothDamp(0.0f, 1.0f, v, 0.0f, 1.0f / 60), 1.0f, 1e-4f);
  // Fast towards the target: this step would pass it, so it lands on it at rest.
  v = 100;
  EXPECT_EQ(game::SmoothDamp(0.0f, 1.0f, v, 1.0f, 0.1f), 1.0f);
  EXPECT_EQ(v, 0.0f);
  v = -100;  // moving away: no guard, the value leaves
  EXPECT_LT(game::SmoothDamp(0.0f, 1.0f, v, 1.0f, 0.1f), 0.0f);
  engine::Vec3 vv(100, 100, 100);
  const engine::Vec3 out = game::SmoothDamp(engine::Vec3(0), engine::Vec3(1, 2, 3), vv, 1.0f, 0.1f);
  EXPECT_EQ(out, engine::Vec3(1, 2, 3));
  EXPECT_EQ(vv, engine::Vec3(0));
}

TEST(SmoothingTest, TheVectorFormStepsEachAxisLikeTheScalarOne) {
  float vx = 0.3f, vz = -1;
  engine::Vec3 v(0.3f, 0, -1);
  const engine::Vec3 out =
      game::SmoothDamp(engine::Vec3(2, 5, 0), engine::Vec3(4, 5, -3), v, 0.4f, 0.05f);
  EXPECT_NEAR(out.x, game::SmoothDamp(2.0f, 4.0f, vx, 0.4f, 0.05f), 1e-5f);
  EXPECT_NEAR(out.z, game::SmoothDamp(0.0f, -3.0f, vz, 0.4f, 0.05f), 1e-5f);
  EXPECT_NEAR(v.x, vx, 1e-5f);
}

}  // namespace
