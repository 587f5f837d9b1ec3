// Far from the physics world's zero a float's step grows (0.004 units at 50,000), so the world
// keeps its own zero near what moves. The game sees world coordinates all the same: poses,
// contacts, parked things and joints tied to the world stay where they are.
#include <algorithm>
#include <iterator>
#include <string>

#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::JointType;
using engine::Rigidbody;
using Journal = std::vector<std::string>;

class FarOutTest : public PhysicsParamTest<Vec3> {};

// A ball thrown for a second travels as far wherever it starts: 0.1 units a step added to 50,000
// in floats would gain 0.0016 at each step.
TEST_P(FarOutTest, ABallThrownFarOutTravelsAsFarAsOneNearZero) {
  physics().Gravity({0, 0, 0});
  const Vec3 start = GetParam();
  Rigidbody& ball = Ball("ball", start);
  ball.Velocity({5, 5, 5});
  StepSeconds(1);
  ExpectNear(ball.Position() - start, {5, 5, 5}, 0.005f);
  ExpectNear(ball.transform().Position(), ball.Position(), 0.005f);
}

INSTANTIATE_TEST_SUITE_P(Starts, FarOutTest,
                         ::testing::Values(Vec3{0, 0, 0}, Vec3{0, 0, 50000}, Vec3{-30000, 0, 0},
                                           Vec3{0, 20000, 100000}));

// A runner carried 3,000 units down a track moves the world's zero on the way. Sleeping balls on
// its path, parked until it comes, wake where they lie, report the contact where it is and are
// pushed aside on the ground, which moved too; a ball beside the path, back in the world as
// the runner passes, sleeps on.
TEST_F(PhysicsTest, ARunnerFarDownATrackMeetsParkedBallsWhereTheyLie) {
  engine::Object& ground = Make("ground", {0, -0.5f, 1500});
  ground.AddComponent<engine::BoxCollider>().size = {40, 1, 3100};
  const std::vector<float> ahead{900, 1900, 2950};
  std::vector<Rigidbody*> balls;
  for (float z : ahead) {
    balls.push_back(&Ball("ball" + std::to_string(static_cast<int>(z)), {0.45f, 0.3f, z}, 0.3f));
    balls.back()->startAsleep = true;
    balls.back()->linearDamping = balls.back()->angularDamping = 1;
    Listen(balls.back()->object());
  }
  Rigidbody& aside = Ball("aside", {-1.2f, 0.3f, 2000}, 0.3f);
  aside.startAsleep = true;
  Rigidbody& runner = Runner({0, 0.9f, 0});
  Step(40);
  const int atStart = physics().SimulatedObjects();
  ASSERT_LE(atStart, 14) << "the runner and the ground's tiles";

  std::vector<Vec3> before(balls.size());
  for (int i = 1; i <= 12000; ++i) {
    const float z = 0.25f * static_cast<float>(i);
    for (size_t b = 0; b < balls.size(); ++b)
      if (z < ahead[b] - 2) before[b] = balls[b]->Position();
    runner.MovePosition({0, 0.9f, z});
    Step();
  }
  Journal met;
  std::copy_if(journal.begin(), journal.end(), std::back_inserter(met),
               [](const std::string& line) { return line.ends_with("runner"); });
  ASSERT_EQ(met, (Journal{"ball900 hit runner", "ball1900 hit runner", "ball2950 hit runner"}));
  for (size_t b = 0; b < balls.size(); ++b) {
    SCOPED_TRACE(ahead[b]);
    ExpectNear(before[b], {0.45f, 0.3f, ahead[b]}, 0.001f);
    const std::vector<engine::Collision>& hits = balls[b]->object().GetComponent<Probe>()->hits;
    const auto hit = *std::find_if(hits.begin(), hits.end(), [&](const engine::Collision& c) {
      return c.gameObject == &runner.object();
    });
    EXPECT_NEAR(hit.point.z, ahead[b], 0.3f);
    EXPECT_GT(balls[b]->Position().x, 0.55f) << "pushed aside";
    EXPECT_NEAR(balls[b]->Position().y, 0.3f, 0.02f) << "on the ground";
    ExpectNear(balls[b]->transform().Position(), balls[b]->Position(), 0.01f);
  }
  EXPECT_TRUE(aside.IsSleeping());
  ExpectNear(aside.Position(), {-1.2f, 0.3f, 2000}, 0.001f);
  ExpectNear(runner.transform().Position(), {0, 0.9f, 3000}, 0.001f);
}

class FarTieTest : public PhysicsParamTest<JointType> {};

// A rod tied to the world 5,000 units out: the world's zero moves to it at its first step, and
// the tie goes with it.
TEST_P(FarTieTest, AJointTiedToTheWorldFarOutHoldsItsBodyAtItsAnchor) {
  physics().Gravity({0, 0, 0});
  Rigidbody& bob = TiedRod({1, 0, 5000}, GetParam(), {0, 1, 0});
  Step();
  bob.Velocity({0, 0, 0.5f});
  StepSeconds(0.5f);
  EXPECT_NEAR(glm::length(bob.Position() - Vec3(0, 0, 5000)), 1.0f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Types, FarTieTest,
                         ::testing::Values(JointType::Hinge, JointType::ConeTwist,
                                           JointType::Fixed));

}  // namespace
}  // namespace physics_test
