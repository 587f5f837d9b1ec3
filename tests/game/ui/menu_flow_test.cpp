// The menu flow: which screen each game event shows, and the walk through GameCompleteFlow.
#include <gtest/gtest.h>

#include "game/flow/m_level.h"
#include "game/flow/m_observer.h"
#include "game/ui/navigation/m_menu.h"
#include "tests/game/ui/screen_fixture.h"

namespace {

using game::M_Observer;
using game::ScreenIds;
using Lines = std::vector<std::string>;

// Raises the game's events and checks which screen M_Menu leaves on the stack, then steps through
// GameCompleteFlow with GoToNextScreen. The fixture offers a template for each screen the menu may
// ask for and adds M_Level, whose answer to OnGameCreate is the OnGameReady that brings the main
// menu. A probe on OnGameCreate counts how often a walk ends in a new level. The events outlive a
// single test, so the probe subscribes in SetUp and must be taken off in TearDown.
struct CreateProbe {
  int raised = 0;
  void Created() { ++raised; }
};

class MenuFlowTest : public ui_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (const auto* id :
         {&ScreenIds::MainMenu, &ScreenIds::FailMenu, &ScreenIds::CompleteMenu, &ScreenIds::Game,
          &ScreenIds::LevelEndMultiplyCollectedMoney, &ScreenIds::LevelEndUnlock})
      Offer(id->ToString());
    world().CreateObject("M_Level").AddComponent<game::M_Level>();
    menu = &world().CreateObject("M_Menu").AddComponent<game::M_Menu>();
    M_Observer::OnGameCreate.Subscribe<&CreateProbe::Created>(&creates);
  }
  void TearDown() override {
    // The probe is a member of this fixture, and an event still holding its address would call
    // into a destroyed object in the next test.
    M_Observer::OnGameCreate.Unsubscribe<&CreateProbe::Created>(&creates);
  }

  game::M_Menu* menu;
  CreateProbe creates;
};

TEST_F(MenuFlowTest, EachEventLeavesExactlyItsOneScreen) {
  const std::pair<game::GameEvent*, const char*> cases[] = {
      {&M_Observer::OnGameReady, "MainMenu"},    {&M_Observer::OnGameStart, "Game"},
      {&M_Observer::OnGameFail, "FailMenu"},     {&M_Observer::OnGameContinue, "Game"},
      {&M_Observer::OnGameRetry, "MainMenu"},    {&M_Observer::OnGameComplete, "CompleteMenu"},
      {&M_Observer::OnGameNextLevel, "MainMenu"}};
  // The cases share one manager and run in table order, so each also proves that the screen of the
  // case before it has gone.
  for (const auto& [event, screen] : cases) {
    event->Raise();
    EXPECT_EQ(Stack(), Lines{screen}) << screen;
  }
  // Retry and next level ask for the main menu twice (once through OnGameReady): no warning.
  EXPECT_TRUE(Warnings().empty());
  M_Observer::OnGameCreate.Raise();
  EXPECT_EQ(Stack(), Lines{"MainMenu"});
}

TEST_F(MenuFlowTest, TheDefaultWalkShowsTheCompleteMenuThenRecreates) {
  M_Observer::OnGameComplete.Raise();
  EXPECT_EQ(Stack(), Lines{"CompleteMenu"});
  menu->GoToNextScreen();
  // The default flow reaches the main menu on its first step, and that entry raises OnGameCreate
  // instead of pushing a screen directly.
  EXPECT_EQ(creates.raised, 1);
  EXPECT_EQ(Stack(), Lines{"MainMenu"});  // from OnGameReady, M_Level's answer
}

TEST_F(MenuFlowTest, ALongerWalkGoesOneScreenAStepAndRestsOnTheMainMenu) {
  menu->GameCompleteFlow = {ScreenIds::LevelEndMultiplyCollectedMoney, ScreenIds::LevelEndUnlock,
                            ScreenIds::MainMenu};
  M_Observer::OnGameComplete.Raise();
  EXPECT_EQ(Stack(), Lines{"LevelEndMultiplyCollectedMoney"});
  menu->GoToNextScreen();
  EXPECT_EQ(Stack(), Lines{"LevelEndUnlock"});
  EXPECT_EQ(creates.raised, 0);
  menu->GoToNextScreen();
  menu->GoToNextScreen();
  // The third step reaches the main menu entry and raises the event once. The fourth finds the
  // walk resting there and raises it again, without moving past the end of the list.
  EXPECT_EQ(creates.raised, 2);
  EXPECT_EQ(Stack(), Lines{"MainMenu"});
  // A new completion restarts the walk.
  M_Observer::OnGameComplete.Raise();
  EXPECT_EQ(Stack(), Lines{"LevelEndMultiplyCollectedMoney"});
}

TEST_F(MenuFlowTest, AFlowThatStartsWithTheMainMenuShowsNoLevelEndScreen) {
  menu->GameCompleteFlow = {ScreenIds::MainMenu};
  M_Observer::OnGameComplete.Raise();
  EXPECT_EQ(creates.raised, 1);
  EXPECT_EQ(Stack(), Lines{"MainMenu"});
}

TEST_F(MenuFlowTest, AFlowWithoutTheMainMenuFailsWhereItWouldReadPastItsEnd) {
  menu->GameCompleteFlow = {ScreenIds::CompleteMenu};
  // The completion shows entry 0. The next step asks for entry 1 of a list of one, and the bounds
  // check throws.
  M_Observer::OnGameComplete.Raise();
  EXPECT_THROW(menu->GoToNextScreen(), std::out_of_range);
}

// Content that reached the world without its checks: the menu names what it lacks.
TEST_F(MenuFlowTest, WithoutAScreenManagerEachEventSaysSoInsteadOfCrashing) {
  world().Destroy(manager->object());
  host().Frame();
  // The rest of the test means something only if no manager is registered any more.
  ASSERT_EQ(game::UIManager::I(), nullptr);
  try {
    M_Observer::OnGameReady.Raise();
    // Reached only when the event did not throw; the test would otherwise pass without having
    // checked the message.
    FAIL() << "no error";
  } catch (const game::MissingManager& e) {
    EXPECT_STREQ(
        e.what(),
        "the game needs a UIManager on an active object, and the running scenes have none");
  }
  EXPECT_THROW(menu->GoToNextScreen(), game::MissingManager);
}

}  // namespace
