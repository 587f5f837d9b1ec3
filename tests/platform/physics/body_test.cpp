/*
 * Steps bodies at a fixed rate and compares where they end up, how fast they move or spin and
 * whether they sleep with values worked out by hand. A shared fixture makes the objects and
 * advances the simulation; the parametrised suites run one procedure over a table of cases. The
 * push and spin tests run one step before they act, so the body is already simulated with its mass
 * and colliders. Poses flow both ways: a step writes a moving body's pose to its transform, and a
 * transform set by hand moves a kinematic body at the next step.
 */
#include <algorithm>
#include <functional>
#include <optional>

#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::Rigidbody;

// Our step integrates velocity first, then position: after n steps from rest a body has fallen
// g dt² n (n + 1) / 2.
constexpr float kTenStepsOfFall = PhysicsFixture::kStep * PhysicsFixture::kStep * 55;

struct GravityCase {
  const char* name;
  std::optional<Vec3> gravity;
  bool useGravity;
  Vec3 drop;  // per unit of kTenStepsOfFall
};

class GravityTest : public PhysicsParamTest<GravityCase> {};

TEST_P(GravityTest, AFreeBodyFallsAlongTheGravityVectorAndWritesItsTransform) {
  const GravityCase& c = GetParam();
  if (c.gravity) physics().Gravity(*c.gravity);
  Rigidbody& ball = Ball("ball", {0, 10, 0});
  ball.useGravity = c.useGravity;
  Step(10);
  // The constant is 55 × 0.02² = 0.022, so the default gravity drops the ball by 9.81 × 0.022 ≈
  // 0.216 units.
  ExpectNear(ball.transform().Position(), Vec3(0, 10, 0) + c.drop * kTenStepsOfFall, 1e-4f);
  ExpectNear(ball.Position(), ball.transform().Position(), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Gravity, GravityTest,
    ::testing::Values(GravityCase{"Default", std::nullopt, true, {0, -9.81f, 0}},
                      GravityCase{"Set", Vec3(3, -4, 0), true, {3, -4, 0}},
                      GravityCase{"SwitchedOff", std::nullopt, false, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, GravitySetWhileABodySleepsIsTheOneItFallsByOnWaking) {
  Rigidbody& ball = Ball("ball", {0, 10, 0});
  ball.startAsleep = true;
  // Lets the body enter the simulation asleep under the default gravity. Had it kept that vector,
  // it would fall along -Y after waking instead of along -Z.
  Step();
  physics().Gravity({0, 0, -9.81f});
  ball.WakeUp();
  Step(10);
  ExpectNear(ball.transform().Position(), Vec3(0, 10, -9.81f * kTenStepsOfFall), 1e-4f);
}

// Each body writes its world pose: a parent's write must not drag its child's body along.
TEST_F(PhysicsTest, NestedBodiesEachKeepTheirOwnWorldPose) {
  engine::Object& parent = Make("parent", {0, 10, 0});
  engine::Object& child = Make("child", {3, 10, 0}, &parent);
  for (engine::Object* o : {&parent, &child}) o->AddComponent<engine::SphereCollider>();
  Body(child);  // joins first
  Body(parent);
  Step(10);
  // Both bodies fall 0.216 units to about 9.784, and the child's world x of 3 must survive
  // whatever is written to the parent.
  const float y = 10 - 9.81f * kTenStepsOfFall;
  ExpectNear(parent.transform().Position(), {0, y, 0}, 1e-4f);
  ExpectNear(child.transform().Position(), {3, y, 0}, 1e-4f);
}

// A pile on one spot keeps at most the limit of pairs (each two of 60 balls overlap: 1770
// pairs), says so once, and goes on stepping; the pile still falls and spreads.
TEST_F(PhysicsTest, APileOnOneSpotKeepsNoMorePairsThanTheLimit) {
  engine::LogRecorder log;
  physics().MaxTouchingPairs(300);
  Ground();
  std::vector<engine::Rigidbody*> balls;
  for (int i = 0; i < 60; ++i) balls.push_back(&Ball("ball " + std::to_string(i), {0, 2, 0}));
  int most = 0;
  for (int i = 0; i < 50; ++i) {
    Step();
    most = std::max(most, physics().TouchingPairs());
  }
  // The count has to come near the limit, or the upper bound below would prove nothing.
  EXPECT_GT(most, 200);
  EXPECT_LE(most, 300);
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
            std::vector<std::string>{"Physics: 300 pairs of bodies touch at once; pairs past that "
                                     "do not collide while so many touch"});
  EXPECT_LT(balls.front()->object().transform().Position().y, 2.0f);
}

TEST_F(PhysicsTest, AFallingBallComesToRestOnStaticGroundAndSleeps) {
  Ground();
  Rigidbody& ball = Ball("ball", {0, 3, 0});
  // The fall of 2.5 units takes about 0.7 s; the rest of the time lets the ball settle and go to
  // sleep with its centre one radius, 0.5, above the ground.
  StepSeconds(4);
  EXPECT_NEAR(ball.transform().Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(ball.transform().Position().x, 0.0f, 1e-3f);
  EXPECT_TRUE(ball.IsSleeping());
}

struct PushCase {
  const char* name;
  ForceMode mode;
  bool kinematic;
  Vec3 push;
  Vec3 velocityAtOnce;
  Vec3 velocityAfterStep;
};

class PushTest : public PhysicsParamTest<PushCase> {};

// With no gravity the push is the only source of motion. An impulse is divided by the mass, (4, 0,
// -2) / 2 = (2, 0, -1); a velocity change ignores the mass; a force shows only after the step. A
// kinematic body keeps a velocity of zero but must still be awake at the end.
TEST_P(PushTest, APushChangesVelocityByItsModeAndWakesTheBody) {
  const PushCase& c = GetParam();
  physics().Gravity({0, 0, 0});
  Rigidbody& ball = Ball("ball", {0, 0, 0});
  ball.mass = 2;
  ball.startAsleep = true;
  ball.isKinematic = c.kinematic;
  Step();
  ball.AddForce(c.push, c.mode);
  ExpectNear(ball.Velocity(), c.velocityAtOnce, 1e-5f);
  Step();
  ExpectNear(ball.Velocity(), c.velocityAfterStep, 1e-4f);
  ExpectNear(ball.Position(), c.velocityAfterStep * kStep, 1e-5f);
  EXPECT_FALSE(ball.IsSleeping());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PushTest,
    ::testing::Values(
        PushCase{"Impulse", ForceMode::Impulse, false, {4, 0, -2}, {2, 0, -1}, {2, 0, -1}},
        PushCase{
            "VelocityChange", ForceMode::VelocityChange, false, {4, 0, 0}, {4, 0, 0}, {4, 0, 0}},
        // 100 N on 2 kg for one step of 1/50 s.
        PushCase{"Force", ForceMode::Force, false, {100, 0, 0}, {0, 0, 0}, {1, 0, 0}},
        PushCase{"KinematicIgnoresIt", ForceMode::Impulse, true, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpinCase {
  const char* name;
  // A function and not a finished body, because the case table is built before a fixture exists.
  std::function<Rigidbody&(PhysicsFixture&)> build;
  Vec3 torqueImpulse;
  Vec3 spin;
};

class SpinTest : public PhysicsParamTest<SpinCase> {};

// The angular impulse divided by the inertia the colliders give the body.
TEST_P(SpinTest, ATorqueImpulseSpinsByTheInertiaOfTheColliders) {
  const SpinCase& c = GetParam();
  physics().Gravity({0, 0, 0});
  Rigidbody& body = c.build(*this);
  body.angularDamping = 0;
  // Runs once so that the colliders count towards the body's inertia before the impulse arrives.
  Step();
  body.AddTorque(c.torqueImpulse, ForceMode::Impulse);
  ExpectNear(body.AngularVelocity(), c.spin, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SpinTest,
    ::testing::Values(
        // 2/5 m r² = 0.2 about every axis.
        SpinCase{"Sphere",
                 [](PhysicsFixture& f) -> Rigidbody& {
                   Rigidbody& b = f.Ball("ball", {0, 0, 0});
                   b.mass = 2;
                   return b;
                 },
                 {0, 0.2f, 0},
                 {0, 1, 0}},
        // m/12 (b² + c²) for a 1 × 2 × 3 box of 12 kg: 13, 10 and 5.
        SpinCase{"Box",
                 [](PhysicsFixture& f) -> Rigidbody& {
                   // The torque equals the inertia on each axis, so a spin of 1 about all three
                   // shows that no two axes were swapped.
                   Rigidbody& b = f.Crate("box", {0, 0, 0}, {1, 2, 3});
                   b.mass = 12;
                   return b;
                 },
                 {13, 10, 5},
                 {1, 1, 1}},
        // Two balls of 1 kg at x = ±1 on child objects: 0.1 each about their own centre,
        // plus m d² = 1 each about the y and z axes through the middle.
        SpinCase{
            "TwoBallsOnChildren",
            [](PhysicsFixture& f) -> Rigidbody& {
              // Placed away from the origin, so the distances must be measured from the body's own
              // centre. The mass of 2 splits evenly between equal balls, and the y axis gives 2 ×
              // (0.1 + 1) = 2.2.
              engine::Object& pair = f.Make("pair", {5, 0, 0});
              for (float x : {-1.0f, 1.0f})
                f.Make("ball", {5 + x, 0, 0}, &pair).AddComponent<engine::SphereCollider>().radius =
                    0.5f;
              Rigidbody& b = f.Body(pair);
              b.mass = 2;
              return b;
            },
            {0.2f, 2.2f, 2.2f},
            {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ABodyTurnsAboutTheCentreOfItsColliders) {
  physics().Gravity({0, 0, 0});
  engine::Object& o = Make("lopsided", {0, 0, 0});
  auto& sphere = o.AddComponent<engine::SphereCollider>();
  sphere.center = {0, 1, 0};
  Rigidbody& body = Body(o);
  body.angularDamping = 0;
  Step();
  body.AngularVelocity({0, 0, 3.14159265f});
  StepSeconds(1);  // half a turn about the sphere's centre
  // The origin starts one unit below the sphere's centre, and half a turn carries it to one unit
  // above, (0, 2, 0), while the centre itself stays at (0, 1, 0).
  ExpectNear(o.transform().TransformPoint(sphere.center), {0, 1, 0}, 1e-3f);
  ExpectNear(o.transform().Position(), {0, 2, 0}, 1e-3f);
}

struct WakeCase {
  const char* name;
  std::function<void(PhysicsFixture&)> touch;
};

class WakeTest : public PhysicsParamTest<WakeCase> {};

TEST_P(WakeTest, ABodyThatStartsAsleepHangsInTheAirUntilTouched) {
  Rigidbody& sleeper = Crate("sleeper", {0, 5, 0}, {1, 1, 1});
  sleeper.startAsleep = true;
  StepSeconds(1);
  EXPECT_TRUE(sleeper.IsSleeping());
  // Compared exactly: a sleeping body must not be moved at all, not even by rounding.
  EXPECT_EQ(sleeper.transform().Position(), Vec3(0, 5, 0));
  GetParam().touch(*this);
  StepSeconds(0.6f);
  EXPECT_FALSE(sleeper.IsSleeping());
  EXPECT_LT(sleeper.transform().Position().y, 4.99f);
}

INSTANTIATE_TEST_SUITE_P(
    Touches, WakeTest,
    ::testing::Values(
        WakeCase{"DroppedBall",
                 [](PhysicsFixture& f) {
                   // Its lower edge is 0.2 above the crate's top at 5.5, so it lands after about
                   // 0.2 s and leaves the crate time to fall.
                   f.Ball("ball", {0, 6.2f, 0});
                 }},
        WakeCase{"KinematicBodyMovedIntoIt",
                 [](PhysicsFixture& f) {
                   // Unit crates with centres 0.9 apart overlap by 0.1, so the move ends in
                   // contact.
                   f.Crate("pusher", {3, 5, 0}, {1, 1, 1}, true).MovePosition({0.9f, 5, 0});
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, SleepHoldsABodyStillUntilWakeUp) {
  Rigidbody& ball = Ball("ball", {0, 10, 0});
  Step(5);
  ball.Sleep();
  const Vec3 held = ball.transform().Position();
  StepSeconds(1);
  EXPECT_TRUE(ball.IsSleeping());
  EXPECT_EQ(ball.transform().Position(), held);
  // Sleep also drops the speed gained in the first five steps. After WakeUp the ball falls from
  // rest, about 9.81 × 0.02² × 15 = 0.059 units in five steps.
  EXPECT_EQ(ball.Velocity(), Vec3(0.0f));
  ball.WakeUp();
  Step(5);
  EXPECT_FALSE(ball.IsSleeping());
  EXPECT_LT(ball.transform().Position().y, held.y - 0.01f);
}

TEST_F(PhysicsTest, SetKinematicStopsADynamicBodyAndLetsItGoAgain) {
  Rigidbody& ball = Ball("ball", {0, 10, 0});
  Step(5);
  ball.SetKinematic(true);
  Step();
  const Vec3 held = ball.transform().Position();
  StepSeconds(1);
  EXPECT_EQ(ball.transform().Position(), held);
  ball.SetKinematic(false);
  Step(5);
  EXPECT_LT(ball.transform().Position().y, held.y - 0.01f);
}

TEST_F(PhysicsTest, KinematicBodyArrivesAtMovePositionAtTheNextStepAndFollowsItsTransform) {
  Rigidbody& body = Crate("lift", {0, 0, 0}, {1, 1, 1}, true);
  Step();
  body.MovePosition({0.1f, 0, 0});
  body.MoveRotation(engine::QuatFromEuler({0, 90, 0}));
  EXPECT_EQ(body.Position(), Vec3(0.0f));  // nothing moves before the step
  Step();
  ExpectNear(body.Position(), {0.1f, 0, 0}, 1e-6f);
  ExpectNear(body.transform().Position(), {0.1f, 0, 0}, 1e-6f);
  ExpectNear(body.transform().EulerAngles(), {0, 90, 0}, 1e-3f);
  // The reported velocity is the distance over one step: 0.1 / 0.02 = 5 units/s.
  ExpectNear(body.Velocity(), {5, 0, 0}, 1e-3f);
  // A pose set on the transform is taken over by the body in the next step.
  body.transform().Position({0, 2, 0});  // by hand
  Step();
  ExpectNear(body.Position(), {0, 2, 0}, 1e-6f);
}

TEST_F(PhysicsTest, AColliderJoinsABodyAddedLaterAndIsStaticAgainWhenTheBodyIsDisabled) {
  engine::Object& o = Make("rock", {0, 5, 0});
  auto& box = o.AddComponent<engine::BoxCollider>();
  Step();
  EXPECT_EQ(box.AttachedRigidbody(), nullptr);
  Rigidbody& body = Body(o);
  Step(5);
  EXPECT_EQ(box.AttachedRigidbody(), &body);
  EXPECT_LT(o.transform().Position().y, 5.0f);
  body.Enabled(false);
  Step();
  EXPECT_EQ(box.AttachedRigidbody(), nullptr);
  const Vec3 held = o.transform().Position();
  StepSeconds(0.5f);
  EXPECT_EQ(o.transform().Position(), held);
  // A ball dropped on it lands on it: the collider is still in the simulation, as static.
  Rigidbody& ball = Ball("ball", held + Vec3(0, 1.5f, 0));
  StepSeconds(2);
  // Half the box plus the ball's radius puts the ball 0.5 + 0.5 = 1 above the box's centre.
  EXPECT_NEAR(ball.transform().Position().y, held.y + 1, 0.02f);
}

TEST_F(PhysicsTest, AKinematicBodyGrowsWithItsObjectsScale) {
  Rigidbody& runner = Ball("runner", {0, 0, 0});
  runner.SetKinematic(true);
  engine::Object& post = Make("post", {1.5f, 0, 0});
  Trigger(post, 0.5f);
  Listen(post);
  StepSeconds(0.2f);
  // Radii of 0.5 and 0.5 fall short of the 1.5 between the centres; doubling the scale makes the
  // runner's radius 1 and closes the gap.
  EXPECT_TRUE(journal.empty());
  runner.transform().LocalScale({2, 2, 2});
  Step();
  EXPECT_EQ(journal, std::vector<std::string>{"post met runner"});
}

}  // namespace
}  // namespace physics_test
