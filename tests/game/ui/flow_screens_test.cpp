// The flow and settings screens on their shipped templates: which parts each shows by the
// feature switches, and the continue button decided anew at every showing.
#include <gtest/gtest.h>

#include "game/services/m_ads.h"
#include "game/ui/screens/fail_menu_screen.h"
#include "game/ui/screens/main_menu_screen.h"
#include "tests/game/ui/shipped_game_fixture.h"

namespace {

using game::M_Config;
using game::ScreenIds;
using game::Tutorial_Type;

// Checks which parts of the shipped screens are active under given feature switches, and what
// stays reachable beneath a popup. The switch tests write to config() first and take the screen
// from Fresh afterwards, so what they read belongs to a screen asked for under the new values. The
// others drive the running game through M_Observer events or the screen manager's queue and look
// at the stack and the parts that result. The continue button test also depends on time passing
// and on the ads manager being present or gone.
class FlowScreensTest : public ui_test::ShippedGameTest {};

TEST_F(FlowScreensTest, TheStartScreenShowsExactlyTheStartControlOfTheTutorialType) {
  struct Row {
    Tutorial_Type type;
    bool startButton, dragHint, swipeHint;
  };
  for (const Row& row : {Row{Tutorial_Type::None, true, false, false},
                         Row{Tutorial_Type::DragToPlay, false, true, false},
                         Row{Tutorial_Type::SwipeToPlay, false, false, true}}) {
    config().TutorialType = row.type;
    auto& menu = Fresh<game::MainMenuScreen>(ScreenIds::MainMenu);
    // Printed with each failed check, so the message tells which row of the table was under test.
    const int type = static_cast<int>(row.type);
    EXPECT_EQ(menu.Container_StartGame->ActiveSelf(), row.startButton) << type;
    EXPECT_EQ(menu.Container_TutorialDragToPlay->ActiveSelf(), row.dragHint) << type;
    EXPECT_EQ(menu.Container_TutorialSwipeToPlay->ActiveSelf(), row.swipeHint) << type;
  }
}

// Fifteen rows, each shown with its switch on and off, make thirty showings. A row ties one part
// of one screen to the single switch it must follow.
TEST_F(FlowScreensTest, EachScreenShowsItsPartsByTheirSwitches) {
  struct Row {
    const game::UIScreen::Id* screen;
    // A path below the screen's root, with a slash between levels, as in Panel/Button_GDPR.
    const char* part;
    // A pointer to a member names the switch without naming a config object; the loop below
    // applies it to config() to set just that field.
    bool M_Config::*shownBy;
  };
  const Row rows[] = {
      {&ScreenIds::MainMenu, "Container_MoneyInfo", &M_Config::IsSystemActive_MoneyInfo},
      {&ScreenIds::MainMenu, "Container_UpgradeSystem", &M_Config::IsSystemActive_UpgradeSystem},
      {&ScreenIds::MainMenu, "Button_Settings", &M_Config::IsSystemActive_Settings},
      {&ScreenIds::Game, "Container_MoneyInfo", &M_Config::IsSystemActive_MoneyInfo},
      {&ScreenIds::Game, "Container_Debug", &M_Config::IsDebug},
      {&ScreenIds::Game, "Button_Settings", &M_Config::IsSystemActive_Settings},
      // The add-money button follows the money switch, not the debug one.
      {&ScreenIds::Game, "Button_DebugAddMoney", &M_Config::IsSystemActive_MoneyInfo},
      {&ScreenIds::CompleteMenu, "Container_MoneyInfo", &M_Config::IsSystemActive_MoneyInfo},
      {&ScreenIds::CompleteMenu, "Button_Settings", &M_Config::IsSystemActive_Settings},
      {&ScreenIds::FailMenu, "Container_MoneyInfo", &M_Config::IsSystemActive_MoneyInfo},
      {&ScreenIds::FailMenu, "Button_Settings", &M_Config::IsSystemActive_Settings},
      {&ScreenIds::Settings, "Panel/Button_GDPR", &M_Config::IsSystemActive_GDPR},
      {&ScreenIds::Settings, "Panel/Toggle_SoundFX", &M_Config::IsSystemActive_Sound},
      {&ScreenIds::Settings, "Panel/Toggle_Music", &M_Config::IsSystemActive_Music},
      {&ScreenIds::Settings, "Panel/Toggle_Vibration", &M_Config::IsSystemActive_Vibration},
  };
  for (const Row& row : rows) {
    // Both values are needed: a part that is always active would pass with true alone, and one
    // that is never active with false alone.
    for (bool on : {true, false}) {
      // Every other switch the other way, so a part that follows the wrong one shows it.
      for (bool M_Config::*s :
           {&M_Config::IsDebug, &M_Config::IsSystemActive_Settings,
            &M_Config::IsSystemActive_UpgradeSystem, &M_Config::IsSystemActive_MoneyInfo,
            &M_Config::IsSystemActive_GDPR, &M_Config::IsSystemActive_Sound,
            &M_Config::IsSystemActive_Music, &M_Config::IsSystemActive_Vibration})
        config().*s = !on;
      // Has to come after the loop, which also turned this row's own switch the other way. With on
      // true, all eight switches go false and then this one alone returns to true.
      config().*row.shownBy = on;
      game::UIScreen& screen = Fresh(*row.screen);
      // No frame is run between Fresh and this check. With debug mode off, Container_Debug can no
      // longer be found once a frame has passed, as the HUD tests show, and here it must still be
      // there to be read as inactive.
      EXPECT_EQ(Part(screen, row.part).ActiveSelf(), on)
          << row.screen->ToString() << " " << row.part;
    }
  }
}

TEST_F(FlowScreensTest, SettingsWithEverySwitchOffStillOpensAndCloses) {
  config().IsSystemActive_GDPR = config().IsSystemActive_Sound = false;
  config().IsSystemActive_Music = config().IsSystemActive_Vibration = false;
  game::UIScreen& game = Fresh(ScreenIds::Game);
  ui().QueuePush(ScreenIds::Settings);
  // StackNames lists the top screen first, so the popup stands before the screen it covers.
  EXPECT_EQ(ui().StackNames(), (std::vector<std::string>{"Settings", "Game"}));
  game::UIScreen& settings = *ui().GetTopScreen();
  for (const char* part : {"Panel/Button_GDPR", "Panel/Toggle_SoundFX", "Panel/Toggle_Music",
                           "Panel/Toggle_Vibration"})
    EXPECT_FALSE(Part(settings, part).ActiveSelf()) << part;
  host().Frame();
  Press(Part(settings, "Panel/Button_BackScreen"));
  EXPECT_EQ(ui().StackNames(), std::vector<std::string>{"Game"});
  // The same object as before the popup, so the game screen stayed alive underneath and was not
  // built again.
  EXPECT_EQ(ui().GetTopScreen(), &game);
  EXPECT_EQ(ui().CurrentState(), game::UIManager::State::Ready);
}

TEST_F(FlowScreensTest, TheContinueButtonIsDecidedAtEveryShowing) {
  // During the first reload time no video can be shown.
  game::M_Observer::OnGameFail.Raise();
  auto* fail = ui().GetScreen<game::FailMenuScreen>(ScreenIds::FailMenu);
  // Stops the test here on null, since every step below goes through this pointer.
  ASSERT_NE(fail, nullptr);
  EXPECT_FALSE(fail->Button_Continue->ActiveSelf());
  // Reused from the cache the next time, so only the push can change its mind.
  fail->keepCached = true;
  game::M_Observer::OnGameRetry.Raise();
  // Five seconds are enough for the first video to load, which the next line makes sure of before
  // the button is judged again.
  host().RunSeconds(5);
  ASSERT_TRUE(game::M_Ads::I()->IsRewardedAvailable);
  game::M_Observer::OnGameFail.Raise();
  // The same pointer proves that the cached screen was reused, so the button's change comes from
  // this showing and not from a newly made screen.
  ASSERT_EQ(ui().GetScreen<game::FailMenuScreen>(ScreenIds::FailMenu), fail);
  EXPECT_TRUE(fail->Button_Continue->ActiveSelf());

  // Third case: the ads manager is missing altogether. The button must then be hidden again,
  // although the last showing left it active.
  world().Destroy(*world().Find("M_Ads"));
  host().Frame();
  ASSERT_EQ(game::M_Ads::I(), nullptr);
  game::M_Observer::OnGameRetry.Raise();
  game::M_Observer::OnGameFail.Raise();
  EXPECT_FALSE(fail->Button_Continue->ActiveSelf());
}

TEST_F(FlowScreensTest, APopupsBackdropCoversEverythingBelowIt) {
  for (const game::UIScreen::Id* popup : {&ScreenIds::Settings, &ScreenIds::Shop}) {
    game::UIScreen& below = Fresh(ScreenIds::MainMenu);
    // Reachable before the popup opens, so the failures to reach it afterwards can only come from
    // the popup.
    EXPECT_TRUE(Reachable(Part(below, "Button_Settings")));
    ui().QueuePush(*popup);
    for (const char* part :
         {"Button_Settings", "Button_Shop", "Container_UpgradeSystem/Button_UpgradeSpeed"})
      EXPECT_FALSE(Reachable(Part(below, part))) << popup->ToString() << " " << part;
  }
}

}  // namespace
