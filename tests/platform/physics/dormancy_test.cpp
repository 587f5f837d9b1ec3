// Small static colliders and sleeping bodies far from anything that moves are parked outside
// Bullet's world; they must behave exactly as if they had stayed in it.
#include <string>

#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Rigidbody;
using Journal = std::vector<std::string>;

// A track of trigger spheres, alternately static and on sleeping bodies, 3 units apart.
TEST_F(PhysicsTest, ARunnerMeetsEveryParkedThingOnALongTrackWhileFewAreSimulated) {
  physics().Gravity({0, 0, 0});
  constexpr int kPosts = 60;
  for (int i = 0; i < kPosts; ++i) {
    engine::Object& post = Make("post", {3.0f * static_cast<float>(i + 1), 0, 0});
    if (i % 2) {
      auto& body = post.AddComponent<engine::Rigidbody>();
      body.startAsleep = true;
      auto& solid = post.AddComponent<engine::SphereCollider>();
      solid.radius = 0.1f;
      solid.center = {0, 2, 0};  // above the runner: only the trigger meets it
    }
    Trigger(post, 0.5f);
    Listen(post);
  }
  Rigidbody& runner = Runner({0, 0, 0});
  Step();
  const int atStart = physics().SimulatedObjects();

  int most = 0;
  for (int i = 1; i <= (kPosts * 3 + 3) * 4; ++i) {
    runner.MovePosition({0.25f * static_cast<float>(i), 0, 0});
    Step();
    most = std::max(most, physics().SimulatedObjects());
  }
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "post met runner"), kPosts);
  // The runner and what is near it, not the 91 objects of the whole track.
  EXPECT_LE(atStart, 4);
  EXPECT_LE(most, 12);
}

TEST_F(PhysicsTest, AParkedBodyIsHitWhenABallFliesAtItFromAfar) {
  physics().Gravity({0, 0, 0});
  Rigidbody& target = Ball("target", {30, 0, 0});
  target.startAsleep = true;
  Listen(target.object());
  Step(40);  // long enough to be parked
  EXPECT_LE(physics().SimulatedObjects(), 0);

  Rigidbody& ball = Ball("ball", {0, 0, 0});
  ball.Velocity({20, 0, 0});
  StepSeconds(2);
  EXPECT_EQ(journal, Journal{"target hit ball"});
  EXPECT_GT(target.Position().x, 30.5f);
  ExpectNear(ball.Velocity() + target.Velocity(), {20, 0, 0}, 0.1f);
}

TEST_F(PhysicsTest, ABodyAtRestKeepsTouchingWhatItRestsOnWhileParkedAndAfterWaking) {
  engine::Object& ground = Make("ledge", {0, -0.5f, 0});
  ground.AddComponent<engine::BoxCollider>().size = {2, 1, 2};  // small: parked too
  Rigidbody& ball = Ball("ball", {0, 1, 0});
  Listen(ball.object());
  StepSeconds(4);
  ASSERT_TRUE(ball.IsSleeping());
  EXPECT_EQ(physics().SimulatedObjects(), 0);
  ASSERT_EQ(journal, Journal{"ball hit ledge"});

  ball.WakeUp();
  StepSeconds(1);
  EXPECT_EQ(journal, Journal{"ball hit ledge"});
  EXPECT_NEAR(ball.Position().y, 0.5f, 0.02f);

  // A push off the ledge and back down onto it is a new meeting.
  ball.AddForce({0, 4, 0}, engine::ForceMode::VelocityChange);
  StepSeconds(2);
  EXPECT_EQ(journal, (Journal{"ball hit ledge", "ball hit ledge"}));
}

// Hundreds of parked bodies hold their contacts at once, each with the trigger zone it lies in.
// Half of the zones go and their contacts end; the other bodies, woken where they lie, are
// still in their zones and do not enter them again; a zone that comes back is entered anew.
TEST_F(PhysicsTest, ManyParkedBodiesKeepTheirContactsWhileOthersEndTheirs) {
  physics().Gravity({0, 0, 0});
  constexpr int kCount = 600;
  std::vector<Rigidbody*> balls;
  std::vector<engine::Object*> zones;
  for (int i = 0; i < kCount; ++i) {
    const Vec3 at{3.0f * static_cast<float>(i % 25), 0, 3.0f * static_cast<float>(i / 25)};
    zones.push_back(&Make("zone", at));
    Trigger(*zones.back(), 1);
    balls.push_back(&Ball(std::to_string(i), at, 0.2f));
    Listen(balls.back()->object());
  }
  const auto entriesSince = [&](size_t from) {
    std::vector<int> entries(kCount, 0);
    for (size_t line = from; line < journal.size(); ++line)
      ++entries[static_cast<size_t>(std::stoi(journal[line]))];
    return entries;
  };
  StepSeconds(4);
  ASSERT_EQ(physics().SimulatedObjects(), 0) << "all parked";
  ASSERT_EQ(entriesSince(0), std::vector<int>(kCount, 1));

  for (int i = 1; i < kCount; i += 2) zones[static_cast<size_t>(i)]->SetActive(false);
  StepSeconds(2);
  for (int i = 1; i < kCount; i += 2) zones[static_cast<size_t>(i)]->SetActive(true);
  const size_t before = journal.size();
  for (Rigidbody* ball : balls) ball->WakeUp();
  StepSeconds(1);
  std::vector<int> expected(kCount, 0);
  for (int i = 1; i < kCount; i += 2) expected[static_cast<size_t>(i)] = 1;
  EXPECT_EQ(entriesSince(before), expected);
}

TEST_F(PhysicsTest, AParkedBodyTakesMovesPushesAndTheGravityOfNow) {
  Rigidbody& ball = Ball("ball", {0, 5, 0});
  ball.startAsleep = true;
  Step(40);
  ASSERT_EQ(physics().SimulatedObjects(), 0);
  physics().Gravity({0, 0, -10});
  ball.MovePosition({1, 5, 0});
  Step();
  ExpectNear(ball.Position(), {1, 5, -10 * kStep * kStep}, 1e-4f);
  EXPECT_FALSE(ball.IsSleeping());
}

// What falls off a level leaves the world below the kill depth, instead of falling for ever,
// awake; what comes to rest on the level sleeps and is parked: neither costs a step's work.
TEST_F(PhysicsTest, AKnockedBodyThatFallsOffLeavesTheWorldAndOneAtRestIsParked) {
  physics().KillDepth(-20);
  engine::Object& ledge = Make("ledge", {0, -0.5f, 0});
  ledge.AddComponent<engine::BoxCollider>().size = {4, 1, 4};
  Rigidbody& stays = Ball("stays", {0, 0.5f, 0});
  stays.startAsleep = true;
  Rigidbody& falls = Ball("falls", {1.4f, 0.5f, 0});
  falls.startAsleep = true;
  Step();
  stays.AddForce({0.5f, 0, 0}, engine::ForceMode::VelocityChange);
  falls.AddForce({4, 0, 0}, engine::ForceMode::VelocityChange);

  StepSeconds(1.5f);
  EXPECT_TRUE(falls.object().ActiveSelf()) << "still above the kill depth";
  EXPECT_EQ(physics().Fallen(), 0);
  StepSeconds(1.5f);  // 44 m of fall in 3 s
  EXPECT_FALSE(falls.object().ActiveSelf());
  EXPECT_EQ(physics().Fallen(), 1);
  EXPECT_LT(falls.Position().y, -20.0f);
  EXPECT_TRUE(stays.object().ActiveSelf());

  StepSeconds(3);
  EXPECT_TRUE(stays.IsSleeping());
  EXPECT_NEAR(stays.Position().y, 0.5f, 0.02f);
  EXPECT_EQ(physics().SimulatedObjects(), 0) << "the sleeper and its ledge are parked";
  EXPECT_EQ(physics().Fallen(), 1);
}

// Characters knocked onto a ground 10 km long, far from its middle: against one box that long
// the contact points lose their precision and a body lying on it jitters awake for ever.
TEST_F(PhysicsTest, CapsulesKnockedOntoAVeryLongGroundFarFromItsMiddleComeToRest) {
  engine::Object& ground = Make("ground", {0, -0.5f, 5000});
  ground.AddComponent<engine::BoxCollider>().size = {20, 1, 10000};
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 8; ++i) {
    engine::Object& o = Make("character", {static_cast<float>(i) - 4, 0.8f, 30.0f + 2 * i});
    auto& capsule = o.AddComponent<engine::CapsuleCollider>();
    capsule.radius = 0.35f;
    capsule.height = 1.6f;
    Rigidbody& body = Body(o);
    body.linearDamping = body.angularDamping = 0.1f;
    bodies.push_back(&body);
  }
  Step();
  for (size_t i = 0; i < bodies.size(); ++i)
    bodies[i]->AddForce({i % 2 ? 3.0f : -3.0f, 1, 2}, engine::ForceMode::Impulse);
  StepSeconds(20);
  for (const Rigidbody* body : bodies) {
    EXPECT_TRUE(body->IsSleeping()) << "at " << body->Position().x << ", " << body->Position().z;
    EXPECT_GT(body->Position().y, 0.2f) << "on the ground";
  }
}

}  // namespace
}  // namespace physics_test
