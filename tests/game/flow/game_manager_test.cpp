// The three game flags and the analytics calls of each run.
#include <gtest/gtest.h>

#include "tests/game/flow/flow_fixture.h"

namespace {

using game::GameManager;
using game::M_Observer;
using Kind = engine::AnalyticsCall::Kind;

// The host starts without scenes, so most tests raise the events by hand and read the recorded
// analytics calls in the order they were made.
class GameManagerTest : public testing_support::GameTest {
 protected:
  void SetUp() override { MakeHost(); }
  const std::vector<engine::AnalyticsCall>& Calls() { return host().analytics().Calls(); }
};

TEST_F(GameManagerTest, StartLabelReadsCurrentLevelWithDefaultOne) {
  // A decoy: the label comes from "CurrentLevel", which is not stored yet, so the first call says
  // "Level 1" and not "Level 6".
  host().prefs().SetInt("LevelNumber", 6);
  world().CreateObject("GameManager").AddComponent<GameManager>();
  M_Observer::OnGameStart.Raise();
  host().prefs().SetInt("CurrentLevel", 7);
  M_Observer::OnGameStart.Raise();
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls()[0].label, "Level 1");
  EXPECT_EQ(Calls()[1].label, "Level 7");
  EXPECT_TRUE(GameManager::GameHasStarted);
}

TEST_F(GameManagerTest, FlagsOnlyMoveForwardAndEachFinishIsReported) {
  world().CreateObject("GameManager").AddComponent<GameManager>();
  M_Observer::OnGameStart.Raise();
  M_Observer::OnGameFail.Raise();
  // Neither continuing nor retrying clears the failed flag, and neither is reported. The four
  // calls are the start, the failure and the two completions.
  M_Observer::OnGameContinue.Raise();
  M_Observer::OnGameRetry.Raise();
  EXPECT_TRUE(GameManager::GameHasFailed);
  M_Observer::OnGameComplete.Raise();
  M_Observer::OnGameComplete.Raise();
  EXPECT_TRUE(GameManager::GameHasStarted && GameManager::GameHasFailed &&
              GameManager::GameHasFinished);
  ASSERT_EQ(Calls().size(), 4u);
  // A failure is reported as a finish too; completed and the score, 0 against 1, tell it from a
  // completion.
  EXPECT_EQ(Calls()[1].kind, Kind::Finished);
  EXPECT_FALSE(Calls()[1].completed);
  EXPECT_EQ(Calls()[1].score, 0);
  EXPECT_TRUE(Calls()[3].completed);
  EXPECT_EQ(Calls()[3].score, 1);
}

TEST_F(GameManagerTest, ASecondManagerClearsTheFlagsSubscribesAndGoes) {
  auto& first = world().CreateObject("GameManager").AddComponent<GameManager>();
  M_Observer::OnGameStart.Raise();
  world().CreateObject("GameManager").AddComponent<GameManager>();
  // The flags are static, so creating the second manager clears them for the first as well, while
  // Instance still names the first. The second stays subscribed until the next frame removes it,
  // hence a count of 2 and then 1.
  EXPECT_FALSE(GameManager::GameHasStarted);
  EXPECT_EQ(GameManager::Instance(), &first);
  EXPECT_EQ(M_Observer::OnGameStart.Count(), 2u);
  host().Frame();
  EXPECT_EQ(M_Observer::OnGameStart.Count(), 1u);
  EXPECT_EQ(world().ObjectCount(), 1u);
}

TEST_F(GameManagerTest, ANewLevelSceneStartsWithClearFlags) {
  Start(flow_test::BuildList());
  host().RunFrames(3);
  M_Observer::OnGameStart.Raise();
  M_Observer::OnGameComplete.Raise();
  M_Observer::OnGameNextLevel.Raise();
  host().RunFrames(3);
  // Static flags would outlast a scene load by themselves; they are clear here because the new
  // level scene brings its own GameManager.
  EXPECT_FALSE(GameManager::GameHasStarted || GameManager::GameHasFailed ||
               GameManager::GameHasFinished);
  ASSERT_NE(GameManager::Instance(), nullptr);
  // M_Level, the new manager and the new observer.
  EXPECT_EQ(M_Observer::OnGameStart.Count(), 3u);
}

}  // namespace
