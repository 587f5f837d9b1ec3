/*
 * Checks which objects are told about a contact, how often and in what order. Probes put on
 * objects by Listen write a line for each callback, "hit" for solid contacts and "met" for
 * triggers, and the tests compare the shared journal. A pair is reported when it begins to touch
 * and not again until it has parted or a collider was switched off and on. A collider that sits
 * below its body's object is reported to both objects. Callbacks may also change the world while
 * contacts are being delivered.
 */
#include <algorithm>
#include <functional>

#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Rigidbody;
using Journal = std::vector<std::string>;

TEST_F(PhysicsTest, AKinematicLiftAndACrateBeginTouchingOncePerMeeting) {
  Rigidbody& lift = Crate("lift", {0, 0, 0}, {2, 1, 2}, true);
  Rigidbody& crate = Crate("crate", {0, 1, 0}, {1, 1, 1});
  Probe& liftProbe = Listen(lift.object());
  Probe& crateProbe = Listen(crate.object());
  StepSeconds(0.5f);
  EXPECT_EQ(journal, (Journal{"lift hit crate", "crate hit lift"}));

  // The lift pushes the crate up half a unit; they stay in touch all the way.
  for (int i = 0; i < 25; ++i) {
    // Each step aims 0.02 above the position just reached, 25 × 0.02 = 0.5 units in all.
    lift.MovePosition(lift.Position() + Vec3(0, 0.02f, 0));
    Step();
  }
  ExpectNear(lift.Position(), {0, 0.5f, 0}, 1e-5f);
  EXPECT_NEAR(crate.transform().Position().y, 1.5f, 0.05f);
  EXPECT_EQ(journal.size(), 2u);

  // The lift drops away at once; the crate falls and meets it again.
  lift.MovePosition({0, -1, 0});
  // The lift covers the 1.5 units in a single step, so the crate loses contact and its landing
  // counts as a new meeting.
  Step();
  ExpectNear(lift.transform().Position(), {0, -1, 0}, 1e-6f);
  StepSeconds(1.5f);
  EXPECT_EQ(journal,
            (Journal{"lift hit crate", "crate hit lift", "lift hit crate", "crate hit lift"}));
  const engine::Collision& landing = crateProbe.hits.back();
  // Each side's Collision describes the other party: the crate is given the lift's object,
  // transform, collider and body.
  EXPECT_EQ(landing.gameObject, &lift.object());
  EXPECT_EQ(landing.transform, &lift.transform());
  EXPECT_EQ(landing.collider, lift.object().GetComponent<engine::Collider>());
  EXPECT_EQ(landing.rigidbody, &lift);
  // The normal points towards the receiver, up for the crate and down for the lift. Relative
  // velocity is the receiver's minus the other's: -5.4 - 0 for the crate, 0 - (-5.4) = 5.4 for the
  // lift.
  ExpectNear(landing.normal, {0, 1, 0}, 1e-3f);
  EXPECT_NEAR(landing.point.y, -0.5f, 0.05f);
  // Fell 1.5 units: about 5.4 units/s downwards, relative to the still lift.
  EXPECT_NEAR(landing.relativeVelocity.y, -5.4f, 0.3f);
  const engine::Collision& landed = liftProbe.hits.back();
  EXPECT_EQ(landed.gameObject, &crate.object());
  EXPECT_EQ(landed.rigidbody, &crate);
  ExpectNear(landed.normal, {0, -1, 0}, 1e-3f);
  EXPECT_NEAR(landed.relativeVelocity.y, 5.4f, 0.3f);
  EXPECT_EQ(crate.object().GetComponent<engine::Collider>()->AttachedRigidbody(), &crate);
}

enum class Holder { Static, SleepingBody };

class TriggerTest : public PhysicsParamTest<Holder> {};

TEST_P(TriggerTest, ATriggerIsEnteredOncePerEntryOnBothSides) {
  // The finish sphere either stands alone, or rides on a sleeping body the runner never
  // touches (as the track characters' triggers do).
  engine::Object* holder = nullptr;
  engine::Object* finish = nullptr;
  if (GetParam() == Holder::Static) {
    finish = &Make("finish", {0, 0, 0});
  } else {
    // Its near face lies at z = 2.25, well off the runner's path along z = 0, while the trigger it
    // carries sits on that path.
    engine::Rigidbody& character = Crate("character", {0, 0, 2.5f}, {0.5f, 1, 0.5f});
    character.startAsleep = true;
    holder = &character.object();
    Listen(*holder);
    finish = &Make("finish", {0, 0, 0}, holder);
  }
  Trigger(*finish, 1);
  Listen(*finish);
  Rigidbody& runner = Runner({-3, 0, 0});
  Listen(runner.object());
  Step();

  // The trigger's own object hears first, then the body that carries it, then the runner, which is
  // told of the finish and not of the character.
  const Journal once =
      holder ? Journal{"finish met runner", "character met runner", "runner met finish"}
             : Journal{"finish met runner", "runner met finish"};
  SweepX(runner, 3, 0.25f);
  EXPECT_EQ(journal, once);
  SweepX(runner, -3, 0.25f);
  Journal twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(journal, twice);
  // Entering a trigger must not wake the body behind it: awake, the character would start to fall,
  // so its position is compared exactly.
  if (holder) {
    EXPECT_TRUE(holder->GetComponent<Rigidbody>()->IsSleeping());
    EXPECT_EQ(holder->transform().Position(), Vec3(0, 0, 2.5f));
  }
}

INSTANTIATE_TEST_SUITE_P(Holders, TriggerTest,
                         ::testing::Values(Holder::Static, Holder::SleepingBody),
                         [](const auto& info) {
                           return info.param == Holder::Static ? "Static" : "SleepingBody";
                         });

TEST_F(PhysicsTest, ATriggerRidesOnItsAwakeBody) {
  physics().Gravity({0, 0, 0});
  Rigidbody& carrier = Crate("carrier", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  engine::Object& scout = Make("scout", {0, 0, 3}, &carrier.object());
  Trigger(scout, 0.5f);
  Listen(scout);
  Runner({5, 0, 3});
  Step();
  carrier.Velocity({5, 0, 0});
  // At 5 units/s the scout has gone 3 of its 5 units after 0.6 s and is level with the runner
  // after 1 s.
  StepSeconds(0.6f);
  EXPECT_TRUE(journal.empty());  // still 2 units short of the runner
  StepSeconds(0.4f);
  EXPECT_EQ(journal, Journal{"scout met runner"});
}

TEST_F(PhysicsTest, ADisabledColliderMeetsNothingAndMeetsAgainOnceEnabled) {
  engine::Object& finish = Make("finish", {0, 0, 0});
  engine::Collider& sphere = Trigger(finish, 1);
  Listen(finish);
  Rigidbody& runner = Runner({-3, 0, 0});
  Step();
  SweepX(runner, 3, 0.25f);
  EXPECT_EQ(journal, Journal{"finish met runner"});
  sphere.Enabled(false);
  SweepX(runner, -3, 0.25f);
  EXPECT_EQ(journal.size(), 1u);
  sphere.Enabled(true);
  SweepX(runner, 0, 0.25f);
  EXPECT_EQ(journal.size(), 2u);
  // Off and on again while overlapping is a new entry.
  sphere.Enabled(false);
  sphere.Enabled(true);
  Step();
  EXPECT_EQ(journal.size(), 3u);

  // A ball resting on a ground that goes away falls through.
  engine::Object& ground = Ground();
  Rigidbody& ball = Ball("ball", {10, 0.5f, 0});
  StepSeconds(0.5f);
  ground.GetComponent<engine::Collider>()->Enabled(false);
  StepSeconds(0.5f);
  // 25 steps without support drop the ball by 9.81 × 0.02² × 325 ≈ 1.28 units, from 0.5 to about
  // -0.78.
  EXPECT_LT(ball.transform().Position().y, -0.5f);
}

TEST_F(PhysicsTest, ATagChangedInACallbackIsWhatTheNextContactSees) {
  engine::Object& finish = Make("finish", {0, 0, 0});
  finish.Tag("Finish");
  Trigger(finish, 1);
  Rigidbody& runner = Runner({-3, 0, 0});
  Journal tags;
  // The tag is read from the live object at each entry, so the change made on the first sweep
  // shows on the second.
  Listen(runner.object()).onEnter = [&](engine::Collider& other) {
    tags.push_back(other.object().Tag());
    other.object().Tag("Untagged");
  };
  Step();
  SweepX(runner, 3, 0.25f);
  SweepX(runner, -3, 0.25f);
  EXPECT_EQ(tags, (Journal{"Finish", "Untagged"}));
}

struct ActionCase {
  const char* name;
  // What the ground does when a ball lands on it.
  std::function<void(engine::World&, engine::Object& ground, const engine::Collision&)> act;
  Journal journal;
  std::function<void(PhysicsFixture&)> check;
};

class CallbackActionTest : public PhysicsParamTest<ActionCase> {};

// Two balls land on the ground in the same step; the ground's callback acts on the first.
TEST_P(CallbackActionTest, ACallbackMayChangeTheWorldWhileContactsAreDelivered) {
  const ActionCase& c = GetParam();
  engine::Object& ground = Ground();
  // Runs for each begin that reaches the ground, so an action can strike both balls. They start at
  // the same height and land in the same step, and a's contact is delivered before b's.
  Listen(ground).onBegin = [&](const engine::Collision& hit) { c.act(world, ground, hit); };
  Listen(Ball("a", {-2, 1, 0}).object());
  Listen(Ball("b", {2, 1, 0}).object());
  StepSeconds(0.5f);
  EXPECT_EQ(journal, c.journal);
  StepSeconds(1);
  c.check(*this);
}

// Destroying or pushing does not cut the delivery short: these four lines appear even when an
// earlier callback has called Destroy on one of the objects.
const Journal kAllFour = {"ground hit a", "a hit ground", "ground hit b", "b hit ground"};

float Height(PhysicsFixture& f, const char* name) {
  engine::Object* o = f.world.Find(name);
  return o ? o->transform().Position().y : -1000;
}

INSTANTIATE_TEST_SUITE_P(
    Actions, CallbackActionTest,
    ::testing::Values(
        ActionCase{"DestroyTheOther",
                   [](engine::World& w, engine::Object&, const engine::Collision& hit) {
                     w.Destroy(*hit.gameObject);
                   },
                   kAllFour,
                   [](PhysicsFixture& f) {
                     EXPECT_EQ(f.world.Find("a"), nullptr);
                     EXPECT_EQ(f.world.Find("b"), nullptr);
                     EXPECT_NE(f.world.Find("ground"), nullptr);
                   }},
        ActionCase{"DestroyItself",
                   [](engine::World& w, engine::Object& ground, const engine::Collision&) {
                     w.Destroy(ground);
                   },
                   kAllFour,
                   [](PhysicsFixture& f) {
                     EXPECT_EQ(f.world.Find("ground"), nullptr);
                     EXPECT_LT(Height(f, "a"), -1.0f);
                     EXPECT_LT(Height(f, "b"), -1.0f);
                   }},
        ActionCase{"DisableItsCollider",
                   [](engine::World&, engine::Object& ground, const engine::Collision&) {
                     // Unlike Destroy, this takes effect at once: the rest of the round is
                     // dropped, even a's own side of the contact that is being delivered.
                     ground.GetComponent<engine::Collider>()->Enabled(false);
                   },
                   {"ground hit a"},
                   [](PhysicsFixture& f) {
                     EXPECT_LT(Height(f, "a"), -1.0f);
                     EXPECT_LT(Height(f, "b"), -1.0f);
                   }},
        ActionCase{"PushTheOtherUp",
                   [](engine::World&, engine::Object&, const engine::Collision& hit) {
                     // A throw at 8 units/s stays up about 2 × 8 / 9.81 = 1.6 s, longer than the
                     // 1.2 s or so until the check.
                     hit.rigidbody->AddForce({0, 8, 0}, engine::ForceMode::VelocityChange);
                   },
                   kAllFour,
                   [](PhysicsFixture& f) {
                     // Thrown up at 8 units/s: still in the air a second later.
                     EXPECT_GT(Height(f, "a"), 1.0f);
                     EXPECT_GT(Height(f, "b"), 1.0f);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, CollidersOnChildObjectsMakeOneCompoundBody) {
  Listen(Ground());
  engine::Object& cart = Make("cart", {0, 2, 0});
  engine::Object& left = Make("left", {-1, 2, 0}, &cart);
  left.AddComponent<engine::BoxCollider>();
  engine::Object& right = Make("right", {1, 2, 0}, &cart);
  right.AddComponent<engine::SphereCollider>();
  // Overlaps both of its body's own colliders, which a trigger must not report.
  engine::Object& sensor = Make("sensor", {0, 2, 0}, &cart);
  Trigger(sensor, 2);
  for (engine::Object* o : {&cart, &left, &right, &sensor}) Listen(*o);
  Rigidbody& body = Body(cart);
  StepSeconds(3);

  EXPECT_NEAR(cart.transform().Position().y, 0.5f, 0.02f);
  ExpectNear(left.transform().Position(), {-1, 0.5f, 0}, 0.02f);
  // Sorted so that the delivery order does not matter. The cart appears twice, once for each of
  // its colliders that landed. No "met" line is expected: the sensor ignores its own body's
  // colliders, and the ground within its reach brings no entry either.
  std::sort(journal.begin(), journal.end());
  EXPECT_EQ(journal, (Journal{"cart hit ground", "cart hit ground", "ground hit left",
                              "ground hit right", "left hit ground", "right hit ground"}));
  Probe& ground = *world.Find("ground")->GetComponent<Probe>();
  ASSERT_EQ(ground.hits.size(), 2u);
  // The journal names left and right, yet both hits carry the one body on the cart.
  for (const engine::Collision& hit : ground.hits) EXPECT_EQ(hit.rigidbody, &body);
}

}  // namespace
}  // namespace physics_test
