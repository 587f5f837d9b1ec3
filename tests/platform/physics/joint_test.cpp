#include <cmath>
#include <functional>

#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Joint;
using engine::JointType;
using engine::Rigidbody;

struct TieCase {
  const char* name;
  JointType type;
  Vec3 axis;
  // Checks the rod's position half a second after it was let go with a sideways push.
  std::function<void(const Vec3&)> check;
};

class WorldTieTest : public PhysicsParamTest<TieCase> {};

// A rod along x whose near end is tied to the world at the origin, its centre one unit away.
TEST_P(WorldTieTest, AJointTiedToTheWorldHoldsItsBodyAsItsTypeAllows) {
  const TieCase& c = GetParam();
  engine::Object& rod = Make("rod", {1, 0, 0});
  auto& capsule = rod.AddComponent<engine::CapsuleCollider>();
  capsule.radius = 0.1f;
  capsule.height = 1.8f;
  capsule.direction = 0;
  Rigidbody& bob = Body(rod);
  Joint& joint = rod.AddComponent<Joint>();
  joint.type = c.type;
  joint.anchor = {-1, 0, 0};
  joint.axis = c.axis;
  Step();
  bob.Velocity({0, 0, 1});
  StepSeconds(0.5f);
  const Vec3 p = bob.transform().Position();
  SCOPED_TRACE(c.name);
  if (c.type != JointType::Fixed) {
    EXPECT_NEAR(glm::length(p), 1.0f, 0.03f);
  }
  c.check(p);
}

INSTANTIATE_TEST_SUITE_P(Types, WorldTieTest,
                         ::testing::Values(
                             // Swings down in the x-y plane whatever the push along z.
                             TieCase{"Hinge",
                                     JointType::Hinge,
                                     {0, 0, 1},
                                     [](const Vec3& p) {
                                       EXPECT_LT(p.y, -0.3f);
                                       EXPECT_NEAR(p.z, 0.0f, 0.02f);
                                     }},
                             // Twists about the rod, swings no more than 45 degrees away from it.
                             TieCase{"ConeTwist",
                                     JointType::ConeTwist,
                                     {1, 0, 0},
                                     [](const Vec3& p) {
                                       EXPECT_LT(p.y, -0.3f);
                                       EXPECT_GT(std::abs(p.z), 0.05f);
                                       EXPECT_GT(p.x, std::cos(glm::radians(50.0f)));
                                     }},
                             TieCase{"Fixed",
                                     JointType::Fixed,
                                     {1, 0, 0},
                                     [](const Vec3& p) {
                                       ExpectNear(p, {1, 0, 0}, 0.05f);
                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

class BodyTieTest : public PhysicsTest {
 protected:
  // A hand hanging from a kinematic arm by a ball joint, half a unit below it.
  BodyTieTest()
      : arm(Crate("arm", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, true)),
        hand(Ball("hand", {0, -1, 0}, 0.2f)) {
    Joint& joint = hand.object().AddComponent<Joint>();
    joint.connectedBody = &arm;
    joint.anchor = {0, 0.5f, 0};
    joint.axis = {0, 1, 0};
    Step();
  }
  // How far the joint's point on the hand is from its point on the arm, half a unit below it.
  float Stretch() const {
    return glm::length(hand.transform().TransformPoint({0, 0.5f, 0}) -
                       (arm.transform().Position() - Vec3(0, 0.5f, 0)));
  }

  Rigidbody& arm;
  Rigidbody& hand;
};

TEST_F(BodyTieTest, AJointFollowsItsConnectedBodyAndFormsAgainWhenItComesBack) {
  for (int i = 0; i < 50; ++i) {
    arm.MovePosition(arm.Position() + Vec3(0.04f, 0, 0));
    Step();
  }
  EXPECT_LT(Stretch(), 0.05f);
  EXPECT_GT(hand.transform().Position().x, 1.5f);

  arm.Enabled(false);
  StepSeconds(0.3f);
  EXPECT_GT(Stretch(), 0.2f);  // falling free
  arm.Enabled(true);
  StepSeconds(2);
  EXPECT_LT(Stretch(), 0.05f);
}

TEST_F(BodyTieTest, DestroyingTheConnectedBodyLeavesTheOtherOneFree) {
  world.Destroy(arm.object());
  StepSeconds(1);
  EXPECT_LT(hand.transform().Position().y, -4.0f);
}

}  // namespace
}  // namespace physics_test
