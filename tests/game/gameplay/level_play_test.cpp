// The shipped first level played headless: a drag steers the runner onto matching characters,
// others are knocked away, and the finish completes the level.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "game/flow/game_manager.h"
#include "game/flow/m_level.h"
#include "game/flow/m_observer.h"
#include "game/game_types.h"
#include "game/gameplay/collectible_character.h"
#include "game/gameplay/player_controller.h"
#include "platform/audio/audio_device.h"
#include "platform/camera/camera.h"
#include "platform/content/content_library.h"
#include "platform/content/engine_types.h"
#include "platform/physics/joint.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/confetti_burst.h"
#include "tests/support/game_test.h"

namespace {

class LevelPlayTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    StartShippedGame();
    host().RunSeconds(1);
  }
};

TEST_F(LevelPlayTest, ADragSteersTheRunnerFromStartToFinish) {
  game::PlayerController* runner = game::PlayerController::Instance();
  ASSERT_NE(runner, nullptr);
  std::vector<game::CollectibleCharacter*> characters;
  world().FindComponents(characters, true);
  ASSERT_GE(characters.size(), 12u);
  host().prefs().SetInt("IsSoundFxActive", 1);
  game::M_Observer::OnGameStart.Raise();
  auto& touch = world().Service<engine::Touch>();
  const float centre = world().screen().Width() / 2.0f;
  // Each joint's anchor and axis as placed on both of its bodies while the characters stand: a
  // tumble must keep the anchors together (the parts attached, nothing NaN) and the axes within
  // the joint's swing.
  struct Limits {
    engine::Ref<engine::Rigidbody> own, other;
    engine::Vec3 anchorOnOwn, anchorOnOther, axisOnOwn, axisOnOther;
    float swing;  // degrees
    float Gap() const {
      return glm::distance(own->transform().TransformPoint(anchorOnOwn),
                           other->transform().TransformPoint(anchorOnOther));
    }
    float OverSwing() const {
      const engine::Vec3 axis = own->transform().Rotation() * axisOnOwn;
      const engine::Vec3 rest = other->transform().Rotation() * axisOnOther;
      return glm::degrees(std::acos(std::clamp(glm::dot(axis, rest), -1.0f, 1.0f))) - swing;
    }
  };
  std::vector<Limits> limits;
  std::vector<engine::Joint*> joints;
  world().FindComponents(joints, true);
  for (const engine::Joint* j : joints) {
    auto* own = j->GetComponent<engine::Rigidbody>();
    const engine::Transform& other = j->connectedBody->transform();
    const engine::Vec3 axis = own->transform().Rotation() * glm::normalize(j->axis);
    limits.push_back({own, j->connectedBody, j->anchor,
                      other.InverseTransformPoint(own->transform().TransformPoint(j->anchor)),
                      glm::normalize(j->axis), glm::inverse(other.Rotation()) * axis,
                      j->swingAngle});
  }
  ASSERT_GE(limits.size(), characters.size() * 5);
  float widest = 0, overSwing = -180;
  const auto watchJoints = [&] {
    for (const Limits& l : limits)
      if (l.own && l.other) {
        const float gap = l.Gap();
        ASSERT_TRUE(std::isfinite(gap)) << l.own->object().Path();
        widest = std::max(widest, gap);
        // The kinematic runner pushing through a part bends any joint; away from it, the
        // swing holds.
        const engine::Vec3 off = l.own->transform().Position() - runner->transform().Position();
        if (glm::length(engine::Vec2(off.x, off.z)) > 2.0f)
          overSwing = std::max(overSwing, l.OverSwing());
      }
  };
  const auto watchFor = [&](double seconds) {
    for (long frame = host().FramesFor(seconds); frame > 0; --frame) {
      host().Frame();
      watchJoints();
    }
  };
  touch.FingerDown(0, {centre, 400});
  host().Frame();
  // Each frame, put the finger where the next matching character stands.
  for (int frame = 0; frame < 60 * 30 && !game::GameManager::GameHasFinished; ++frame) {
    const float z = runner->transform().Position().z;
    float aim = 0;
    float best = 1e9f;
    for (const game::CollectibleCharacter* c : characters) {
      const engine::Vec3 at = c->transform().Position();
      if (!c->object().ActiveInHierarchy() || c->Knocked() || at.z < z - 0.5f) continue;
      if (c->CharacterTypeCode == runner->Stage() && at.z - z < best) {
        best = at.z - z;
        aim = at.x;
      }
    }
    const float x =
        centre + (aim - runner->InitialPlayerPosition) / 10.0f * world().screen().Width();
    touch.FingerMove(0, {x, 400});
    host().Frame();
    watchJoints();
  }
  EXPECT_TRUE(game::GameManager::GameHasFinished);
  EXPECT_EQ(game::M_Level::LevelNumber(), 2);
  EXPECT_GE(runner->Stage(), 2);
  int collected = 0, knocked = 0;
  for (const game::CollectibleCharacter* c : characters) {
    collected += !c->object().ActiveInHierarchy();
    knocked += c->Knocked();
  }
  EXPECT_GE(collected, runner->Stage());
  EXPECT_EQ(runner->PlayerAnimatorState, game::PlayerAnimatorState::Win);
  // Every part of a knocked character has its shadow on the ground under it, in flight and
  // once it lies still; the parts' shadows show only once it is let go.
  const auto shadowsUnderEveryPart = [&](const game::CollectibleCharacter& c) {
    const engine::DrawnPoses drawn(world());
    std::vector<engine::BlobShadow*> shadows;
    c.object().GetComponentsInChildren(shadows);
    EXPECT_EQ(shadows.size(), c.Ragdoll->muscles.size()) << c.object().Path();
    for (const engine::BlobShadow* shadow : shadows) {
      const engine::Vec3 part = shadow->caster->transform().Position();
      const engine::Vec3 at = shadow->transform().Position();
      EXPECT_NEAR(at.x, part.x, 1e-4f) << shadow->object().Path();
      EXPECT_NEAR(at.z, part.z, 1e-4f) << shadow->object().Path();
      EXPECT_LT(at.y, 0.05f);
    }
  };
  std::vector<engine::Ref<game::CollectibleCharacter>> knockedAway;
  for (game::CollectibleCharacter* c : characters)
    if (c->Knocked()) knockedAway.emplace_back(c);
  int flown = 0;
  for (const auto& c : knockedAway) {
    shadowsUnderEveryPart(*c);
    // Flown: every part well away from where the character stood.
    int far = 0;
    for (const auto& part : c->Ragdoll->muscles) {
      const engine::Vec3 away = part->transform().Position() - c->transform().Position();
      far += glm::length(engine::Vec2(away.x, away.z)) > 1.5f;
    }
    flown += far == static_cast<int>(c->Ragdoll->muscles.size());
  }
  EXPECT_GT(flown, 0);
  // Content makes the sounds: each floating caption an add-part pop, the finish gate confetti
  // (the shipped clips are sound files: "sounds/pop2.ogg").
  watchFor(1);
  int pops = 0, confetti = 0, knocks = 0;
  for (const auto& r : world().Service<engine::AudioDevice>().Requests()) {
    pops += r.clip.starts_with("sounds/pop");
    confetti += r.clip.starts_with("sounds/confetti");
    knocks += r.clip == "sounds/knock.ogg";
  }
  EXPECT_EQ(pops, collected);
  EXPECT_EQ(confetti, 2);
  // Each knock away is heard (a character hit on two of its colliders, twice).
  EXPECT_GE(knocks, knocked);
  EXPECT_GT(knocks, 0);
  // And the gate throws its confetti: pieces in the air a second on, all gone once it settles.
  std::vector<engine::ConfettiBurst*> bursts;
  world().FindComponents(bursts, true);
  ASSERT_EQ(bursts.size(), 2u);
  const auto flying = [&] {
    int n = 0;
    for (const auto& o : world().Objects())
      n +=
          o->Name() == "ConfettiPiece" && o->ActiveInHierarchy() && o->transform().Position().y > 0;
    return n;
  };
  EXPECT_TRUE(bursts[0]->Playing() && bursts[1]->Playing());
  EXPECT_GT(flying(), 100);
  watchFor(2);
  EXPECT_EQ(flying(), 0);
  // Landed: all that are still on the ground lie still, every part with its shadow under it.
  watchFor(5);
  int landed = 0;
  for (const auto& c : knockedAway) {
    if (!c || !c->Ragdoll->muscles.front()->object().ActiveInHierarchy()) continue;
    EXPECT_TRUE(c->AtRest()) << c->object().Path();
    for (const auto& part : c->Ragdoll->muscles)
      EXPECT_LT(part->transform().Position().y, 0.6f) << part->object().Path();
    shadowsUnderEveryPart(*c);
    ++landed;
  }
  EXPECT_GT(landed, 0);
  EXPECT_LT(widest, 0.1f);
  // Within the swing, give or take what the solver lets a hard landing push it past.
  EXPECT_LT(overSwing, 15.0f);
  EXPECT_GT(overSwing, -30.0f) << "no joint swung near its limit";
  std::cout << "widest joint gap " << widest << ", most over the swing " << overSwing << "°, "
            << flown << " flown, " << landed << " landed of " << knockedAway.size() << " knocked\n";
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  std::cout << "stage " << runner->Stage() << ", collected " << collected << ", knocked " << knocked
            << ", at z " << runner->transform().Position().z << "\n";
}

}  // namespace

// Drawn between physics steps, the runner and the camera move in every displayed frame, on a
// 60 Hz display (one frame in six has no step of its own) and on a 120 Hz one (every other).
class DrawnMotionTest : public testing_support::GameTest,
                        public ::testing::WithParamInterface<int> {};

TEST_P(DrawnMotionTest, EveryDrawnFrameMovesTheRunnerAndTheCamera) {
  options_.frameTime = 1.0f / static_cast<float>(GetParam());
  StartShippedGame();
  host().RunSeconds(1);
  game::M_Observer::OnGameStart.Raise();
  // Up to speed first.
  host().RunSeconds(1);
  const game::PlayerController* runner = game::PlayerController::Instance();
  const engine::Camera* camera = engine::Camera::Main(world());
  ASSERT_TRUE(runner && camera);
  const auto drawn = [&] {
    const engine::DrawnPoses poses(world());
    return std::pair(runner->transform().Position().z, camera->transform().Position().z);
  };
  auto [lastRunner, lastCamera] = drawn();
  float lastStepped = runner->transform().Position().z;
  int stillStepped = 0;
  for (int frame = 0; frame < GetParam() * 2; ++frame) {
    host().Frame();
    const auto [z, cameraZ] = drawn();
    EXPECT_GT(z, lastRunner + 1e-4f) << "frame " << frame;
    EXPECT_GT(cameraZ, lastCamera + 1e-4f) << "frame " << frame;
    lastRunner = z;
    lastCamera = cameraZ;
    stillStepped += runner->transform().Position().z == lastStepped;
    lastStepped = runner->transform().Position().z;
  }
  // The steps alone leave frames without motion.
  EXPECT_GE(stillStepped, GetParam() / 10);
}

INSTANTIATE_TEST_SUITE_P(Displays, DrawnMotionTest, ::testing::Values(60, 120));
