// The shipped first level played headless: a drag steers the runner onto matching characters,
// others are knocked away, and the finish completes the level.
#include <gtest/gtest.h>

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
  // Where a knocked character flew, its shadow lies under it on the ground, smaller.
  {
    const engine::DrawnPoses drawn(world());
    int flown = 0;
    for (const game::CollectibleCharacter* c : characters) {
      if (!c->Knocked()) continue;
      const auto* shadow = c->object().GetComponentInChildren<engine::BlobShadow>();
      ASSERT_TRUE(shadow && shadow->caster);
      const engine::Vec3 body = shadow->caster->transform().Position();
      const engine::Vec3 at = shadow->transform().Position();
      EXPECT_NEAR(at.x, body.x, 1e-4f);
      EXPECT_NEAR(at.z, body.z, 1e-4f);
      EXPECT_LT(at.y, 0.05f);
      flown += glm::distance(body, c->transform().Position()) > 1.5f;
    }
    EXPECT_GT(flown, 0);
  }
  // Content makes the sounds: each floating caption an add-part pop, the finish gate confetti
  // (the shipped clips are sound files: "sounds/pop2.ogg").
  host().RunSeconds(1);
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
  host().RunSeconds(2);
  EXPECT_EQ(flying(), 0);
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
