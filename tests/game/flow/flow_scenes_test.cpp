// The start of a run and level loading, driven through a headless host.
#include <gtest/gtest.h>

#include <climits>

#include "tests/game/flow/flow_fixture.h"

namespace {

using flow_test::BuildList;
using flow_test::EventProbe;

// Has no SetUp of its own: a test calls Start with a scene list, or MakeHost first when the store
// must be seeded. Scene 0 builds the manager root that survives loads, and the scenes after it are
// levels, so a level's scene index starts at 1.
class FlowScenesTest : public testing_support::GameTest {};

TEST_F(FlowScenesTest, AFreshInstallLoadsLevelOneAndAnnouncesIt) {
  Start(BuildList());
  EventProbe probe;  // subscribed after M_Level, so it sees the nested raise finish first
  host().RunFrames(3);
  EXPECT_EQ(world().LoadedSceneIndex(), 1);
  // The fallback of 0 tells a missing key from a stored 1, so this proves that the first level was
  // really written.
  EXPECT_EQ(host().prefs().GetInt("LevelNumber", 0), 1);
  EXPECT_EQ(host().prefs().GetInt("LevelNumberFake", 0), 1);
  // M_Level answers OnGameCreate with OnGameReady, inside the outer raise.
  EXPECT_EQ(probe.raised, (std::vector<std::string>{"Ready", "Create"}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(FlowScenesTest, AStoredLevelWithoutADisplayedNumberShowsTheRealOne) {
  // The host is made early so that the store holds the level before the boot scene reads it. With
  // level scenes 1 to 4, level 8 is the end of the second round and lands on scene 4.
  MakeHost().prefs().SetInt("LevelNumber", 8);
  Start(BuildList());
  host().RunFrames(3);
  EXPECT_EQ(world().LoadedSceneIndex(), 4);
  EXPECT_EQ(host().prefs().GetInt("LevelNumberFake", 0), 8);
}

TEST_F(FlowScenesTest, SceneChoiceCyclesThroughTheLoopRange) {
  struct Case {
    int total, loopFrom, level, scene;
  };
  // The total counts the boot scene, so 5 means levels 1 to 4. Below the total a level is its own
  // scene; from there it cycles from the loop start to the last scene. With a loop from 3, level 5
  // gives 3, 6 gives 4 and 7 gives 3 again. A loop start of 0 or 5 lies outside the level scenes
  // and gives -1, and level 0 gives scene 1.
  const Case cases[] = {{5, 1, 1, 1},  {5, 1, 4, 4},  {5, 1, 5, 1}, {5, 1, 8, 4}, {5, 1, 9, 1},
                        {5, 3, 4, 4},  {5, 3, 5, 3},  {5, 3, 6, 4}, {5, 3, 7, 3}, {2, 1, 7, 1},
                        {5, 0, 7, -1}, {5, 5, 7, -1}, {5, 1, 0, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(game::M_LevelLoader::SceneIndexFor(c.level, c.total, c.loopFrom), c.scene)
        << c.total << "/" << c.loopFrom << " level " << c.level;
}

TEST_F(FlowScenesTest, NextLevelReadiesAdvancesTheLabelAndLoadsTheNextScene) {
  Start(BuildList());
  host().RunFrames(3);
  EventProbe probe;
  std::vector<std::string> labels;
  // Subscribe binds a member function to an object, so this small type carries the texts into the
  // local vector.
  struct Label {
    std::vector<std::string>* out;
    void Show(int, const std::string& text) { out->push_back(text); }
  } label{&labels};
  game::M_Level::FakeLevelNumberChanged.Subscribe<&Label::Show>(&label);

  // Completing a level advances only the real number. The displayed one stays at 1 until
  // OnGameNextLevel, so the player keeps seeing the level just finished.
  game::M_Observer::OnGameComplete.Raise();
  EXPECT_EQ(game::M_Level::LevelNumber(), 2);
  EXPECT_EQ(game::M_Level::LevelNumberFake(), 1);
  game::M_Observer::OnGameNextLevel.Raise();
  EXPECT_EQ(game::M_Level::LevelNumberFake(), 2);
  EXPECT_EQ(labels, (std::vector<std::string>{"Level 1", "Level 2"}));
  host().RunFrames(3);
  EXPECT_EQ(world().LoadedSceneIndex(), 2);
  // Each level scene's own M_Observer announces the new attempt at its first frame.
  EXPECT_EQ(probe.raised,
            (std::vector<std::string>{"Complete", "Ready", "NextLevel", "Ready", "Create"}));
  // The event is static and the label is a local, so a subscription left behind would point at a
  // dead object.
  game::M_Level::FakeLevelNumberChanged.Unsubscribe<&Label::Show>(&label);
}

TEST_F(FlowScenesTest, TheUnlockSpeedUpBeforeAdvancingSkipsAScene) {
  Start(BuildList());
  host().RunFrames(3);
  game::M_Observer::OnGameComplete.Raise();
  // One increase on top of the one from OnGameComplete: the real number goes 1, 2, 3, so scene 3
  // loads and scene 2 is passed over. The displayed number moves only with OnGameNextLevel and
  // reads 2.
  game::M_Level::I()->LevelNumberIncrease();
  game::M_Observer::OnGameNextLevel.Raise();
  host().RunFrames(3);
  EXPECT_EQ(world().LoadedSceneIndex(), 3);
  EXPECT_EQ(game::M_Level::LevelNumberFake(), 2);
}

TEST_F(FlowScenesTest, LevelNumbersStopAtTheLargest32BitValue) {
  Start(BuildList());
  host().RunFrames(3);
  // One below the limit, so the first increase reaches it and the second has to stay there. The
  // displayed number starts at the limit and is tested with a single increase.
  host().prefs().SetInt("LevelNumber", INT_MAX - 1);
  host().prefs().SetInt("LevelNumberFake", INT_MAX);
  game::M_Level::I()->LevelNumberIncrease();
  game::M_Level::I()->LevelNumberIncrease();
  game::M_Level::I()->FakeLevelNumberIncrease();
  EXPECT_EQ(game::M_Level::LevelNumber(), INT_MAX);
  EXPECT_EQ(game::M_Level::LevelNumberFake(), INT_MAX);
}

TEST_F(FlowScenesTest, RetryReadiesTheLevelWithoutLoadingOrCounting) {
  Start(BuildList());
  host().RunFrames(3);
  EventProbe probe;
  // Taken once the level has settled. An unchanged count, together with no "Create" among the
  // events, shows that no scene was loaded.
  const size_t objects = world().ObjectCount();
  game::M_Observer::OnGameRetry.Raise();
  host().RunFrames(3);
  EXPECT_EQ(probe.raised, (std::vector<std::string>{"Ready", "Retry"}));
  EXPECT_EQ(world().ObjectCount(), objects);
  EXPECT_EQ(game::M_Level::LevelNumber(), 1);
  EXPECT_EQ(game::M_Level::LevelNumberFake(), 1);
}

TEST_F(FlowScenesTest, ALoaderCopyArrivingWithALevelSceneNeverReachesItsFirstFrame) {
  int levelBuilds = 0;
  auto list = BuildList();
  // Replaces the builder of level 1, the entry after the boot scene. If the copied loader lived to
  // its first frame it would load the level again, which would bring another copy, and levelBuilds
  // would climb during the ten frames.
  list[1].build = [&](engine::World& w) {
    ++levelBuilds;
    flow_test::BuildManagerRoot(w);  // a copy of the root, loader included
    flow_test::BuildLevel(w);
  };
  Start(std::move(list));
  host().RunFrames(10);
  EXPECT_EQ(levelBuilds, 1);
  EXPECT_EQ(world().LoadedSceneIndex(), 1);
  // The copy is gone; I finds the surviving loader.
  ASSERT_NE(game::M_LevelLoader::I(), nullptr);
  EXPECT_TRUE(game::M_LevelLoader::I()->object().SurvivesLoads());
  EXPECT_TRUE(game::M_Level::I()->object().SurvivesLoads());
}

TEST_F(FlowScenesTest, StoredNumbersSurviveARestart) {
  Start(BuildList());
  host().RunFrames(3);
  game::M_Observer::OnGameComplete.Raise();
  game::M_Observer::OnGameNextLevel.Raise();
  // The host is stopped soon after the events, so both numbers must already be in the store. The
  // second Start begins at the boot scene again, and reaching scene 2 then depends on what was
  // kept.
  host().RunFrames(1);
  StopHost();
  Start(BuildList());
  host().RunFrames(3);
  EXPECT_EQ(world().LoadedSceneIndex(), 2);
  EXPECT_EQ(game::M_Level::LevelNumberFake(), 2);
}

}  // namespace
