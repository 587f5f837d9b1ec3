// The runner: steering from finger drags, the forward chase, evolution on matching characters,
// knock-aways and the finish.
#include <gtest/gtest.h>

#include "game/flow/game_manager.h"
#include "game/flow/m_observer.h"
#include "game/gameplay/collectible_character.h"
#include "game/gameplay/player_controller.h"
#include "platform/camera/camera.h"
#include "platform/physics/physics_world.h"
#include "tests/support/game_test.h"

namespace {

using game::GameManager;
using game::M_Observer;
using game::PlayerController;

// Counts how often an event reaches it. Subscribe takes the member function as a template argument
// and the object by pointer, so a probe living on a test's stack has to be unsubscribed before it
// goes out of scope.
struct CompleteProbe {
  int raised = 0;
  void Completed() { ++raised; }
};

// Builds a small world in code instead of loading the shipped level. MakeRunner and MakeCharacter
// supply the objects, while Finger and Hit feed in touches and contacts directly, so a test
// decides exactly when each one happens.
class RunnerTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    // Set before MakeHost, which builds the host. At 1000 pixels wide, 100 pixels of drag ask for
    // one world unit, which keeps the expected positions easy to work out.
    options_.screenWidth = 1000;
    MakeHost();
    world().CreateObject("GameManager").AddComponent<GameManager>();
  }

  // Returns a controller with all its references wired. The strip's width limits the steering, and
  // the number of stages sets the length of the per-stage lists.
  PlayerController& MakeRunner(float stripWidth, int stages = 4) {
    engine::Object& strip = world().CreateObject("Strip");
    auto& plane = strip.AddComponent<engine::MeshRenderer>();
    plane.mesh = engine::PrimitiveMesh::Plane;
    strip.transform().LocalScale({stripWidth, 1, 200});
    // Placed off centre on purpose: the first test expects the strip at x = 0 after a frame, which
    // would prove nothing if it began there.
    strip.transform().Position({2, 0, 0});
    engine::Object& runner = world().CreateObject("Runner");
    runner.transform().Position({0, 1, 0});
    runner.Tag("Player");
    auto& body = runner.AddComponent<engine::Rigidbody>();
    // A kinematic body ignores gravity and pushes, so the runner keeps its height of 1 without a
    // floor under it.
    body.isKinematic = true;
    runner.AddComponent<engine::CapsuleCollider>();
    auto& controller = runner.AddComponent<PlayerController>();
    controller.PlayerRigidbody = &body;
    controller.VisualHorizontalBounds = &plane;
    controller.PlayerForwardMoveSpeed = 0.5f;
    for (int i = 0; i < stages; ++i) {
      engine::Object& character =
          world().CreateObject("Stage" + std::to_string(i), &runner.transform());
      // Only the first stage's character starts visible; evolving has to switch it off and a later
      // one on.
      character.SetActive(i == 0);
      auto& pc = character.AddComponent<game::PlayerCharacter>();
      pc.PlayerCharacterAnimator = &character.AddComponent<engine::Animator>();
      // The lists from here on are parallel, indexed by stage, so each needs one entry per stage.
      // Their values differ by index to show which stage was applied: stage 3 has red 0.3 and a
      // name bar height of 30.
      controller.PlayerCharacters.emplace_back(&pc);
      controller.StateTexts.push_back("Stage " + std::to_string(i));
      controller.StateTextColors.push_back(engine::Color(0.1f * i, 0, 0, 1));
      controller.StateBarFillColors.push_back(engine::Color(0, 0.1f * i, 0, 1));
      controller.NameBarPosition.push_back({0, 10.0f * i, 0});
    }
    engine::Object& bar = world().CreateObject("NameBar");
    controller.NameBar = &bar.AddComponent<engine::RectTransform>();
    controller.Barfill =
        &world().CreateObject("Barfill", &bar.transform()).AddComponent<engine::Image>();
    controller.StateText =
        &world().CreateObject("StateText", &bar.transform()).AddComponent<engine::Text>();
    return controller;
  }

  // A character of a kind standing at a position, with a one-body ragdoll.
  game::CollectibleCharacter& MakeCharacter(int kind, engine::Vec3 at) {
    engine::Object& root = world().CreateObject("Character");
    root.transform().Position(at);
    // The body must stay the root's first child, because the tests reach it with Child(0). It
    // carries the tag and the collider, while the character component sits on the root.
    engine::Object& bodyObject = world().CreateObject("Body", &root.transform());
    bodyObject.Tag("CollectibleCharacter");
    auto& body = bodyObject.AddComponent<engine::Rigidbody>();
    body.mass = 2;
    bodyObject.AddComponent<engine::CapsuleCollider>();
    auto& ragdoll = root.AddComponent<engine::ActiveRagdoll>();
    ragdoll.muscles.emplace_back(&body);
    auto& character = root.AddComponent<game::CollectibleCharacter>();
    character.Ragdoll = &ragdoll;
    character.CharacterTypeCode = kind;
    return character;
  }

  // Presses a finger, or moves one that is already down. The height stays fixed because only x
  // matters for steering; lifting a finger is left to the test.
  void Finger(int id, float x, bool down) {
    auto& touch = world().Service<engine::Touch>();
    if (down)
      touch.FingerDown(id, {x, 500});
    else
      touch.FingerMove(id, {x, 500});
  }
  // Delivers a collision start straight to the runner's components, so the two objects need not
  // touch: characters several units away can be hit at once. Only the object and its transform are
  // filled in.
  void Hit(PlayerController& runner, engine::Object& what) {
    engine::Collision collision;
    collision.gameObject = &what;
    collision.transform = &what.transform();
    engine::World::SendCollisionBegin(runner, collision);
  }
};

TEST_F(RunnerTest, BeforeTheStartFingersAreRecordedButNothingSteers) {
  PlayerController& runner = MakeRunner(12);
  host().Frame();
  EXPECT_FLOAT_EQ(runner.HorizontalBoundsMagnitude, 12.0f);
  EXPECT_EQ(runner.VisualHorizontalBounds->transform().Position().x, 0.0f);  // centred
  Finger(0, 500, true);
  host().Frame();
  Finger(0, 800, false);
  host().RunFrames(10);
  EXPECT_FLOAT_EQ(runner.TouchPositionXOnFingerDown, 500.0f);
  EXPECT_EQ(runner.CurrentHorizontalPosition, 0.0f);
  EXPECT_EQ(runner.transform().Position(), engine::Vec3(0, 1, 0));
  // Planted by hand so that the lift has something to overwrite: the target must then agree with
  // MovementTargetVectorToFollow.x.
  runner.HorizontalMovementTargetX = 4;
  world().Service<engine::Touch>().FingerUp(0, {800, 500});
  host().Frame();
  EXPECT_EQ(runner.HorizontalMovementTargetX, runner.MovementTargetVectorToFollow.x);
}

// The drag is scaled so that a full screen width is ten units, then limited to half the strip on
// either side. From 500 to 1000 asks for 5, which fits a strip of 12 but is cut to 3 on a strip of
// 6; from 500 to 250 asks for -2.5.
TEST_F(RunnerTest, HalfAScreenDragAsksForFiveUnitsWithinTheStrip) {
  struct Case {
    float strip, toX, expected;
  };
  for (const Case& c :
       {Case{12, 1000, 5}, Case{6, 1000, 3}, Case{12, 250, -2.5f}, Case{6, 0, -3}}) {
    // The fixture has already made a host for the first case, and every case needs a fresh world
    // with a single runner, so the host is torn down and built again.
    StopHost();
    SetUp();
    PlayerController& runner = MakeRunner(c.strip);
    host().Frame();
    M_Observer::OnGameStart.Raise();
    Finger(0, 500, true);
    // The press needs a frame of its own, so that 500 is recorded as the drag's origin before the
    // finger moves.
    host().Frame();
    Finger(0, c.toX, false);
    host().Frame();
    EXPECT_FLOAT_EQ(runner.CurrentHorizontalPosition, c.expected) << c.strip << " " << c.toX;
  }
}

TEST_F(RunnerTest, TheFingerThatStartedSteeringKeepsItAndTheRunnerRunsUntilTheFinish) {
  PlayerController& runner = MakeRunner(12);
  host().Frame();
  M_Observer::OnGameStart.Raise();
  EXPECT_EQ(runner.PlayerAnimatorState, game::PlayerAnimatorState::Walk);
  EXPECT_TRUE(runner.PlayerCharacters[0]->PlayerCharacterAnimator->GetBool("Walk"));
  Finger(0, 500, true);
  host().Frame();
  Finger(1, 100, true);  // a second finger (a button's press) neither restarts nor steers
  host().Frame();
  Finger(1, 300, false);
  host().Frame();
  // Had the second finger steered, its 200 pixels would have asked for 2 units.
  EXPECT_FLOAT_EQ(runner.CurrentHorizontalPosition, 0.0f);
  Finger(0, 700, false);
  host().Frame();
  // Measured from the first finger's own press: (700 - 500) / 1000 * 10 = 2. If the second press
  // at 100 had replaced the origin, this would be 6.
  EXPECT_FLOAT_EQ(runner.CurrentHorizontalPosition, 2.0f);
  host().RunSeconds(2);
  const engine::Vec3 moved = runner.transform().Position();
  EXPECT_GT(moved.z, 1.0f);          // ran forward by itself
  EXPECT_NEAR(moved.x, 2.0f, 0.3f);  // and steered towards the target
  EXPECT_EQ(moved.y, 1.0f);          // never driven up or down
  M_Observer::OnGameComplete.Raise();
  EXPECT_EQ(runner.PlayerAnimatorState, game::PlayerAnimatorState::Win);
  // A few frames are allowed for the last movement to finish before the resting place is noted;
  // after that the position must not change at all.
  host().RunFrames(3);
  const engine::Vec3 stopped = runner.transform().Position();
  host().RunSeconds(1);
  EXPECT_EQ(runner.transform().Position(), stopped);
}

TEST_F(RunnerTest, AFailedRunnerPlaysLoseUntilAContinueSetsItRunning) {
  PlayerController& runner = MakeRunner(12);
  host().Frame();
  M_Observer::OnGameStart.Raise();
  const engine::Animator& animator = *runner.PlayerCharacters[0]->PlayerCharacterAnimator;
  EXPECT_EQ(animator.CurrentState(), engine::Animator::State::Walk);
  M_Observer::OnGameFail.Raise();
  EXPECT_EQ(runner.PlayerAnimatorState, game::PlayerAnimatorState::Lose);
  EXPECT_EQ(animator.CurrentState(), engine::Animator::State::Lose);
  // Lose has to hold over several frames, not be replaced by Walk on the next update.
  host().RunFrames(10);
  EXPECT_EQ(animator.CurrentState(), engine::Animator::State::Lose);
  runner.RunOn();
  EXPECT_EQ(animator.CurrentState(), engine::Animator::State::Walk);
}

// Each round offers the kind equal to the runner's current stage, so every hit is a match. The
// last round has no further stage to reach, so the stage ends at 3, not 4.
TEST_F(RunnerTest, MatchingCharactersEvolveAndTheBarFillsByStage) {
  PlayerController& runner = MakeRunner(12);
  host().RunSeconds(0.5);
  EXPECT_FLOAT_EQ(runner.Barfill->fillAmount, 0.25f);
  EXPECT_EQ(runner.StateText->text, "Stage 0");
  for (int kind = 0; kind < 4; ++kind) {
    auto& character = MakeCharacter(kind, {0, 0, 5});
    host().Frame();
    Hit(runner, character.transform().Child(0).object());
    EXPECT_FALSE(character.object().ActiveSelf());
    // The character goes at once, but the bar and the growth need time to settle before they are
    // compared exactly.
    host().RunSeconds(0.5);
    // The bar shows (stage + 1) / 4. Kind 0 brings stage 1 and 2 / 4 = 0.5, kind 2 fills it, and
    // kind 3 would give 5 / 4 without the cap.
    EXPECT_FLOAT_EQ(runner.Barfill->fillAmount, std::min(kind + 2, 4) / 4.0f) << kind;
  }
  EXPECT_EQ(runner.Stage(), 3);
  EXPECT_TRUE(runner.PlayerCharacters[3]->object().ActiveSelf());
  EXPECT_FALSE(runner.PlayerCharacters[0]->object().ActiveSelf());
  EXPECT_EQ(runner.NameBar->anchoredPosition, engine::Vec2(0, 30));
  EXPECT_EQ(runner.StateText->color, engine::Color(0.3f, 0, 0, 1));
  // The growth went up and came back to scale 1.
  EXPECT_EQ(runner.transform().LocalScale(), engine::Vec3(1));
}

TEST_F(RunnerTest, OtherKindsAreKnockedOnceHarderWhenFartherAndNeverEvolveTheRunner) {
  PlayerController& runner = MakeRunner(12);
  auto& near = MakeCharacter(2, {0, 0, 2});
  auto& far = MakeCharacter(3, {0, 0, 6});
  host().Frame();
  // No trigger is entered here, so the ragdolls are made live by hand before the hits.
  near.Ragdoll->Mode(engine::RagdollMode::Active);
  far.Ragdoll->Mode(engine::RagdollMode::Active);
  host().Frame();
  engine::Object& nearBody = near.transform().Child(0).object();
  Hit(runner, nearBody);
  Hit(runner, far.transform().Child(0).object());
  EXPECT_EQ(runner.Stage(), 0);
  EXPECT_EQ(nearBody.Tag(), "Untagged");
  EXPECT_TRUE(near.Knocked() && far.Knocked());
  const float nearSpeed = glm::length(near.Ragdoll->muscles[0]->Velocity());
  const float farSpeed = glm::length(far.Ragdoll->muscles[0]->Velocity());
  // The far character stands three times as far ahead as the near one, and must leave at more than
  // twice its speed.
  EXPECT_GT(farSpeed, 2.0f * nearSpeed);
  EXPECT_EQ(near.Ragdoll->pinWeight, 0.0f);
  // The pin weight drops to zero with the hit itself, while the muscle weight is checked only
  // after it has had time to reach 0.6.
  host().RunSeconds(0.6);
  EXPECT_NEAR(near.Ragdoll->muscleWeight, 0.6f, 1e-5f);
  // The untagged collider is not handled again.
  const engine::Vec3 before = near.Ragdoll->muscles[0]->Velocity();
  // No frame runs between the two readings, so any change in velocity could only come from this
  // second hit.
  Hit(runner, nearBody);
  EXPECT_EQ(near.Ragdoll->muscles[0]->Velocity(), before);
}

TEST_F(RunnerTest, TheFinishCompletesTheLevelEachTimeItIsEntered) {
  PlayerController& runner = MakeRunner(12);
  CompleteProbe probe;
  M_Observer::OnGameComplete.Subscribe<&CompleteProbe::Completed>(&probe);
  engine::Object& finish = world().CreateObject("Finish");
  finish.Tag("Finish");
  auto& trigger = finish.AddComponent<engine::BoxCollider>();
  trigger.isTrigger = true;
  host().Frame();
  // Sent twice because entering is not limited to once: each entry raises the completion again.
  engine::World::SendTriggerEnter(runner, trigger);
  engine::World::SendTriggerEnter(runner, trigger);
  EXPECT_EQ(probe.raised, 2);
  EXPECT_TRUE(GameManager::GameHasFinished);
  host().RunSeconds(0.5);
  // The visible character turns to face backwards, within half a degree after half a second.
  EXPECT_NEAR(runner.PlayerCharacters[0]->transform().EulerAngles().y, 180.0f, 0.5f);
  M_Observer::OnGameComplete.Unsubscribe<&CompleteProbe::Completed>(&probe);
}

// Knocked characters on a floor, seen by a camera: one that comes to rest in view stays, one
// at rest out of view leaves the world; knocked again and again, the world keeps its size.
TEST_F(RunnerTest, KnockedCharactersLeaveOnceAtRestOutOfViewSoTheWorldDoesNotGrow) {
  // One unit thick and centred at -0.5, so its top surface lies at y = 0.
  engine::Object& floor = world().CreateObject("Floor");
  floor.transform().Position({0, -0.5f, 0});
  floor.AddComponent<engine::BoxCollider>().size = {100, 1, 400};
  engine::Object& eye = world().CreateObject("Camera");
  eye.transform().Position({0, 4, -10});
  eye.AddComponent<engine::Camera>();
  // From z = -10, yaw 0 looks towards the characters at z = 10 and yaw 180 looks away from them.
  const auto look = [&](float yaw) {
    eye.transform().Rotation(engine::QuatFromEuler({0, yaw, 0}));
  };
  host().Frame();

  game::CollectibleCharacter& seen = MakeCharacter(1, {0, 1, 10});
  // The reference turns false once the character is destroyed, whereas the plain C++ reference
  // would dangle. After the camera turns away, only this one may be used.
  const engine::Ref<game::CollectibleCharacter> kept(&seen);
  host().Frame();
  // As the runner's entering its trigger leaves it: the ragdoll live.
  seen.Ragdoll->Mode(engine::RagdollMode::Active);
  seen.FallDownWithForce({0, 0, 0.2f});
  host().RunSeconds(6);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(seen.AtRest()) << "at rest in view: it stays";
  look(180);
  host().RunSeconds(1);
  EXPECT_FALSE(kept) << "out of view: it goes";

  // Counted after the first character has gone, so the baseline holds just the lasting objects.
  const size_t objects = world().ObjectCount();
  for (int round = 0; round < 25; ++round) {
    // Turned back before the character is made, so that it begins each round in view.
    look(0);
    game::CollectibleCharacter& c = MakeCharacter(2, {0, 1, 10});
    const engine::Ref<game::CollectibleCharacter> knocked(&c);
    host().Frame();
    c.Ragdoll->Mode(engine::RagdollMode::Active);
    // The sideways push cycles from 0 to 0.4, so the falls differ between rounds.
    c.FallDownWithForce({0.1f * (round % 5), 0, 0.3f});
    host().RunSeconds(0.6);
    EXPECT_TRUE(knocked) << "still moving, or in view";
    look(180);
    host().RunSeconds(5);
    EXPECT_FALSE(knocked) << round;
    // An exact match means the root and its body both left; a single leftover per round would show
    // at once.
    EXPECT_EQ(world().ObjectCount(), objects) << round;
  }
}

}  // namespace
