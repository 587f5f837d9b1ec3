// The camera components settling where they should, and the launch calculation.
#include <gtest/gtest.h>

#include "game/gameplay/camera_follow.h"
#include "game/gameplay/launch.h"
#include "game/gameplay/player_follower_camera_target.h"
#include "platform/physics/physics_world.h"
#include "tests/support/game_test.h"

namespace {

// Each test builds only the objects it needs in an empty world, so the expected positions can be
// worked out by hand.
class CameraLaunchTest : public testing_support::GameTest {
 protected:
  void SetUp() override { MakeHost(); }
};

TEST_F(CameraLaunchTest, TheCameraTargetsSettleWhereTheirFormulasPoint) {
  engine::Object& runner = world().CreateObject("Runner");
  runner.transform().Position({3, 1.5f, 20});
  auto& body = runner.AddComponent<engine::Rigidbody>();
  // Kinematic, so gravity does not pull the runner away and the follower has a fixed point to
  // settle on.
  body.isKinematic = true;
  auto& follower =
      world().CreateObject("LookTarget").AddComponent<game::PlayerFollowerCameraTarget>();
  follower.TargetBody = &body;
  engine::Object& parent = world().CreateObject("Parent");
  engine::Object& leader = world().CreateObject("Leader", &parent.transform());
  // Both objects share a parent, and the easing works on local positions. The x of 4 should bring
  // the easer to 2, half way, while the differing y shows that the easer keeps its own height of
  // 1.
  leader.transform().LocalPosition({4, 7, 7});
  engine::Object& easer = world().CreateObject("Easer", &parent.transform());
  easer.transform().LocalPosition({0, 1, 2});
  easer.AddComponent<game::CameraTargetBehaviour>().TargetToFollow = &leader;
  // Easing only approaches its goal, so the run is long enough to come within the tolerance. The
  // runner's x of 3 and y of 1.5 lead the follower to 2 and 1, and its z of 20 is taken over
  // unchanged.
  host().RunSeconds(5);
  const engine::Vec3 p = follower.transform().Position();
  EXPECT_NEAR(p.x, 2.0f, 1e-3f);
  EXPECT_NEAR(p.y, 1.0f, 1e-3f);
  EXPECT_NEAR(p.z, 20.0f, 1e-3f);
  EXPECT_NEAR(easer.transform().LocalPosition().x, 2.0f, 1e-3f);
  EXPECT_EQ(easer.transform().LocalPosition().y, 1.0f);
}

TEST_F(CameraLaunchTest, TheFollowerKeepsItsOffsetAndJumpsWhenAFrameIsLong) {
  engine::Object& camera = world().CreateObject("Camera");
  camera.AddComponent<engine::Camera>();
  auto& brain = camera.AddComponent<engine::CameraBrain>();
  engine::Object& rig = world().CreateObject("Rig");
  auto& vcam = rig.AddComponent<engine::VirtualCamera>();
  // The virtual camera follows the rig itself with no offset, so the real camera's position shows
  // where the rig was placed.
  vcam.follow = &rig;
  vcam.followOffset = engine::Vec3(0);
  auto& follow = rig.AddComponent<game::CameraFollow>();
  engine::Object& runner = world().CreateObject("Runner");
  runner.transform().Position({1, 0, 30});
  follow.RigBrain = &brain;
  follow._targetToFollow = &runner;
  follow._followSpeed = 5;
  follow._offset = {0, 6, -9};
  EXPECT_EQ(game::CameraFollow::Instance(), &follow);
  // A frame longer than 1 / _followSpeed (a stall, capped at a third of a second) gives t = 1.
  world().Frame(1.0f);
  // With t = 1 the offset is taken over whole in one step, and the rig lands on target plus
  // offset: (1, 0, 30) + (0, 6, -9) = (1, 6, 21).
  EXPECT_EQ(follow._targetOffset, follow._offset);
  EXPECT_NEAR(rig.transform().Position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(rig.transform().Position().z, 21.0f, 1e-4f);
  // The rig was placed in the same frame, after every per-frame step.
  EXPECT_NEAR(camera.transform().Position().y, 6.0f, 1e-4f);
  // 5 is half way from 0 to 10, so the result is half way from 100 to 200.
  EXPECT_FLOAT_EQ(game::CameraFollow::Remap(5, 0, 10, 100, 200), 150.0f);
}

TEST_F(CameraLaunchTest, TheLaunchExampleAndAStraightUpLaunch) {
  // Set explicitly because the expected times and speeds below depend on it.
  world().Service<engine::PhysicsWorld>().Gravity({0, -9.81f, 0});
  // The target comes first, then the start, then the height of the arc. Rising 5 needs an upward
  // speed of sqrt(2 * 9.81 * 5) = 9.905 and takes 1.0096 s. Falling back takes as long, 2.0193 s
  // in all, and 10 / 2.0193 gives 4.952 along x.
  const auto data = game::Launch::CalculateLaunchData({10, 0, 0}, {0, 0, 0}, 5);
  EXPECT_NEAR(data.timeToTarget(), 2.0193f, 1e-3f);
  EXPECT_NEAR(data.initialVelocity().x, 4.952f, 1e-3f);
  EXPECT_NEAR(data.initialVelocity().y, 9.905f, 1e-3f);
  EXPECT_EQ(data.initialVelocity().z, 0.0f);
  // The target is straight below the start, so there is no sideways distance to cover, but the
  // launch must still go up first to reach its height.
  const auto up = game::Launch::CalculateLaunchData({2, -1, 3}, {2, 0, 3}, 2);
  EXPECT_EQ(up.initialVelocity().x, 0.0f);
  EXPECT_EQ(up.initialVelocity().z, 0.0f);
  EXPECT_GT(up.initialVelocity().y, 0.0f);
}

TEST_F(CameraLaunchTest, TheTestPlacementLandsOnTheSphereOfRadiusTwo) {
  engine::Object& o = world().CreateObject("Placed");
  o.AddComponent<game::TestRandomPosition>();
  host().Frame();
  const engine::Vec3 p = o.transform().Position();
  // The placement is random, so the test checks the region and not a point: 2 away from the
  // origin, with no coordinate below zero.
  EXPECT_NEAR(glm::length(p), 2.0f, 1e-4f);
  EXPECT_GE(std::min({p.x, p.y, p.z}), 0.0f);
}

}  // namespace
