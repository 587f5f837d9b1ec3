// Every shipped level played in one process: the autoplay bot finishes each without a fail,
// and from the third level on a run that never steers ends at a hazard.
#include <gtest/gtest.h>

#include "app/autoplay.h"
#include "game/flow/game_manager.h"
#include "game/flow/m_level.h"
#include "game/flow/m_observer.h"
#include "game/gameplay/player_controller.h"
#include "tests/support/game_test.h"

namespace {

constexpr int kLevels = 8;

class ShippedLevelTest : public testing_support::GameTest,
                         public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    MakeHost().prefs().SetInt("LevelNumber", GetParam());
    StartShippedGame();
    host().RunSeconds(1);
  }
  // Frames until the run ends (finished or failed), at most a minute.
  void RunToTheEnd(app::AutoplayBot* bot) {
    for (int frame = 0; frame < 60 * 60; ++frame) {
      if (bot) bot->Step();
      host().Frame();
      if (game::GameManager::GameHasFinished || game::GameManager::GameHasFailed) return;
    }
  }
};

TEST_P(ShippedLevelTest, TheBotFinishesIt) {
  ASSERT_EQ(world().LoadedSceneIndex(), GetParam());
  app::AutoplayBot bot(host());
  RunToTheEnd(&bot);
  const engine::Vec3 at = game::PlayerController::Instance()->transform().Position();
  EXPECT_TRUE(game::GameManager::GameHasFinished) << "at " << at.x << ", " << at.z;
  EXPECT_FALSE(game::GameManager::GameHasFailed) << "at " << at.x << ", " << at.z;
  EXPECT_GE(game::PlayerController::Instance()->Stage(), 2);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_P(ShippedLevelTest, RunningWithoutSteeringFailsFromTheThirdLevelOn) {
  game::M_Observer::OnGameStart.Raise();
  RunToTheEnd(nullptr);
  EXPECT_EQ(game::GameManager::GameHasFailed, GetParam() >= 3);
  EXPECT_EQ(game::GameManager::GameHasFinished, GetParam() < 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest, ::testing::Range(1, kLevels + 1));

}  // namespace
