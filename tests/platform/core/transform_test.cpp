/*
 * Checks how transforms turn local poses into world poses and back through a parent, with expected
 * positions worked out by hand and compared within a tolerance.
 */
#include <gtest/gtest.h>

#include "tests/support/expect_near.h"

#include "platform/core/world.h"

namespace {

using testing_support::ExpectNear;

TEST(TransformTest, WorldPoseComposesParentRotationAndScale) {
  engine::World world;
  engine::Object& parent = world.CreateObject("p");
  parent.transform().Position({1, 0, 0});
  parent.transform().EulerAngles({0, 90, 0});
  parent.transform().LocalScale({2, 2, 2});
  engine::Object& child = world.CreateObject("c", &parent.transform());
  child.transform().LocalPosition({0, 0, 1});
  // Yaw 90 turns +Z into +X; the parent's scale doubles the offset.
  ExpectNear(child.transform().Position(), {3, 0, 0});
  ExpectNear(child.transform().Forward(), {1, 0, 0});
  // Setting the world position solves for the local one: (1, 4, 0) less the parent's (1, 0, 0) is
  // (0, 4, 0), which the yaw leaves alone and the scale of 2 halves to (0, 2, 0).
  child.transform().Position({1, 4, 0});
  ExpectNear(child.transform().LocalPosition(), {0, 2, 0});
  ExpectNear(parent.transform().InverseTransformPoint(child.transform().Position()),
             child.transform().LocalPosition());
}

TEST(TransformTest, ReparentingKeepsTheWorldPoseAndRefusesCycles) {
  engine::World world;
  engine::Object& a = world.CreateObject("a");
  engine::Object& b = world.CreateObject("b");
  a.transform().Position({5, 0, 0});
  b.transform().Position({1, 1, 1});
  b.transform().SetParent(&a.transform());
  ExpectNear(b.transform().Position(), {1, 1, 1});
  ExpectNear(b.transform().LocalPosition(), {-4, 1, 1});
  // b is already under a, so this would close a loop; the call leaves a without a parent.
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(a.transform().Parent(), nullptr);
  // With false the local pose is kept instead of the world pose, so (-4, 1, 1) becomes the world
  // position.
  b.transform().SetParent(nullptr, false);
  ExpectNear(b.transform().Position(), {-4, 1, 1});
}

TEST(TransformTest, EulerAnglesRoundTripInDegrees) {
  for (const engine::Vec3& e : {engine::Vec3(0, 0, 0), engine::Vec3(30, 45, 60),
                                engine::Vec3(350, 10, 200), engine::Vec3(0, 270, 0)}) {
    const engine::Quat q = engine::QuatFromEuler(e);
    const engine::Quat back = engine::QuatFromEuler(engine::EulerFromQuat(q));
    // q and -q are the same rotation, so a dot product of 1 or -1 passes.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
  }
  // Z, then X, then Y: pitch 90 then yaw 90 sends +Z down and then nowhere else.
  const engine::Vec3 forward = engine::QuatFromEuler({90, 90, 0}) * engine::Vec3(0, 0, 1);
  ExpectNear(forward, {0, -1, 0});
}

}  // namespace
