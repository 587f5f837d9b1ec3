// The camera rig, and the maths it stands on: look rotation and world bounds.
#include <gtest/gtest.h>

#include "tests/support/expect_near.h"

#include "platform/camera/camera.h"
#include "platform/render/mesh_renderer.h"

namespace {

using testing_support::ExpectNear;

// High keeps its default priority, which has to win over Low's 1. The brain then puts the camera
// at (2, 0, 10) + (0, 4, -6) = (2, 4, 4), and looking back at the runner gives the direction (0,
// -4, 6).
TEST(CameraRigTest, TheBrainMovesOnlyWhenAskedAndFollowsTheTopPriority) {
  engine::World world;
  engine::Object& runner = world.CreateObject("Runner");
  engine::Object& camera = world.CreateObject("Camera");
  camera.AddComponent<engine::Camera>();
  auto& brain = camera.AddComponent<engine::CameraBrain>();
  auto& low = world.CreateObject("Low").AddComponent<engine::VirtualCamera>();
  low.priority = 1;
  auto& high = world.CreateObject("High").AddComponent<engine::VirtualCamera>();
  high.follow = &runner;
  high.followOffset = {0, 4, -6};
  high.lookAt = &runner;
  runner.transform().Position({2, 0, 10});
  world.Frame(1 / 60.0f);
  ExpectNear(camera.transform().Position(), {0, 0, 0});  // manual: not yet
  brain.ManualUpdate();
  ExpectNear(camera.transform().Position(), {2, 4, 4});
  ExpectNear(camera.transform().Forward(), glm::normalize(engine::Vec3(0, -4, 6)));
  // Deactivating the leader hands over to Low at once, with no frame or manual update in between.
  high.object().SetActive(false);
  EXPECT_EQ(brain.ActiveVirtualCamera(), &low);
  EXPECT_EQ(engine::Camera::Main(world), camera.GetComponent<engine::Camera>());
}

TEST(CameraRigTest, LookRotationKeepsUpAndHandlesDegenerateDirections) {
  // The rotation takes +Z to the asked direction and, for a level direction, leaves +Y upright.
  ExpectNear(engine::LookRotation({1, 0, 0}) * engine::Vec3(0, 0, 1), {1, 0, 0});
  ExpectNear(engine::LookRotation({1, 0, 0}) * engine::Vec3(0, 1, 0), {0, 1, 0});
  ExpectNear(engine::LookRotation({0, 0, -1}) * engine::Vec3(0, 0, 1), {0, 0, -1});
  // Straight up is parallel to the up vector, so up cannot fix the roll; the forward axis must
  // still come out right.
  ExpectNear(engine::LookRotation({0, 1, 0}) * engine::Vec3(0, 0, 1), {0, 1, 0});
  // A zero vector has no direction to normalize, and the result is the identity rather than NaN.
  EXPECT_EQ(engine::LookRotation({0, 0, 0}), engine::kIdentityQuat);
  const engine::Quat half =
      engine::Slerp(engine::kIdentityQuat, engine::QuatFromEuler({0, 90, 0}), 0.5f);
  EXPECT_NEAR(engine::EulerFromQuat(half).y, 45.0f, 1e-3f);
}

TEST(CameraRigTest, WorldBoundsFollowScaleAndRotation) {
  engine::World world;
  engine::Object& strip = world.CreateObject("Strip");
  auto& renderer = strip.AddComponent<engine::MeshRenderer>();
  renderer.mesh = engine::PrimitiveMesh::Plane;
  // The plane mesh is one unit wide, so the scale gives the size directly: 6 along X and 200 along
  // Z.
  strip.transform().LocalScale({6, 1, 200});
  strip.transform().Position({1, 0, 100});
  EXPECT_NEAR(renderer.WorldBounds().size.x, 6.0f, 1e-4f);
  ExpectNear(renderer.WorldBounds().center, {1, 0, 100});
  // A quarter turn about Y lays the 200-long side along X. The bounds are read with no frame run,
  // so they must follow the transform immediately.
  strip.transform().EulerAngles({0, 90, 0});
  EXPECT_NEAR(renderer.WorldBounds().size.x, 200.0f, 1e-3f);
}

}  // namespace
