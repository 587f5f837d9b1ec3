/*
 * Decides which parts of the game-loop screens are visible. Each Describe registers the references
 * to a screen's layout parts, and OnSetup passes them to Show with a feature switch from M_Config.
 * The fail screen also looks at ad availability, and it alone decides again on each push; on the
 * others a switch changed after setup has no effect until setup runs again.
 */
#include "game/flow/m_config.h"
#include "game/services/m_ads.h"
#include "game/ui/screens/complete_menu_screen.h"
#include "game/ui/screens/fail_menu_screen.h"
#include "game/ui/screens/game_screen.h"
#include "game/ui/screens/main_menu_screen.h"
#include "game/ui/screens/settings_screen.h"

namespace game {

// The switches are read when a screen is set up; a scene without M_Config leaves each layout
// as its template has it.

void MainMenuScreen::Describe(engine::TypeDescriptor<MainMenuScreen>& d) {
  DescribeScreen(d);
  d.Field("Container_MoneyInfo", &MainMenuScreen::Container_MoneyInfo)
      .Field("Container_UpgradeSystem", &MainMenuScreen::Container_UpgradeSystem)
      .Field("Button_Settings", &MainMenuScreen::Button_Settings)
      .Field("Container_TutorialDragToPlay", &MainMenuScreen::Container_TutorialDragToPlay)
      .Field("Container_TutorialSwipeToPlay", &MainMenuScreen::Container_TutorialSwipeToPlay)
      .Field("Container_StartGame", &MainMenuScreen::Container_StartGame);
}

void MainMenuScreen::OnSetup() {
  const M_Config* config = M_Config::I();
  if (!config) return;
  Show(Container_MoneyInfo, config->IsSystemActive_MoneyInfo);
  Show(Container_UpgradeSystem, config->IsSystemActive_UpgradeSystem);
  // The three start containers compare one TutorialType with different values, so at most one is
  // shown: DragToPlay shows the drag hint and hides both the swipe hint and the start container. A
  // value matching none of them would hide all three, so a new tutorial kind needs its own line
  // here.
  Show(Container_TutorialDragToPlay, config->TutorialType == Tutorial_Type::DragToPlay);
  Show(Container_TutorialSwipeToPlay, config->TutorialType == Tutorial_Type::SwipeToPlay);
  Show(Container_StartGame, config->TutorialType == Tutorial_Type::None);
  Show(Button_Settings, config->IsSystemActive_Settings);
}

void GameScreen::Describe(engine::TypeDescriptor<GameScreen>& d) {
  DescribeScreen(d);
  d.Field("Container_MoneyInfo", &GameScreen::Container_MoneyInfo)
      .Field("Container_Debug", &GameScreen::Container_Debug)
      .Field("Button_Settings", &GameScreen::Button_Settings)
      .Field("Button_DebugAddMoney", &GameScreen::Button_DebugAddMoney);
}

void GameScreen::OnSetup() {
  const M_Config* config = M_Config::I();
  if (!config) return;
  Show(Container_MoneyInfo, config->IsSystemActive_MoneyInfo);
  // Follows IsDebug alone, while the add-money button below follows the money switch: with debug
  // on and money off, the container is active and that button is not.
  Show(Container_Debug, config->IsDebug);
  Show(Button_Settings, config->IsSystemActive_Settings);
  // Money to test with only makes sense where money is shown.
  Show(Button_DebugAddMoney, config->IsSystemActive_MoneyInfo);
}

void CompleteMenuScreen::Describe(engine::TypeDescriptor<CompleteMenuScreen>& d) {
  DescribeScreen(d);
  d.Field("Container_MoneyInfo", &CompleteMenuScreen::Container_MoneyInfo)
      .Field("Button_Settings", &CompleteMenuScreen::Button_Settings);
}

// OnPush is inherited and only finishes the push, so this is the one place where the layout is
// settled.
void CompleteMenuScreen::OnSetup() {
  const M_Config* config = M_Config::I();
  if (!config) return;
  Show(Container_MoneyInfo, config->IsSystemActive_MoneyInfo);
  Show(Button_Settings, config->IsSystemActive_Settings);
}

void FailMenuScreen::Describe(engine::TypeDescriptor<FailMenuScreen>& d) {
  DescribeScreen(d);
  d.Field("Container_MoneyInfo", &FailMenuScreen::Container_MoneyInfo)
      .Field("Button_Settings", &FailMenuScreen::Button_Settings)
      .Field("Button_Continue", &FailMenuScreen::Button_Continue);
}

void FailMenuScreen::OnSetup() {
  // There is no early return here as in the other screens: ShowContinue has to run without a
  // config too, because the continue button depends on the ads and not on a switch.
  if (const M_Config* config = M_Config::I()) {
    Show(Button_Settings, config->IsSystemActive_Settings);
    Show(Container_MoneyInfo, config->IsSystemActive_MoneyInfo);
  }
  ShowContinue();
}

void FailMenuScreen::OnPush(const Data*) {
  // A video may have become available, or gone, since the last showing.
  ShowContinue();
  // This override replaces the InstantScreen one that would have ended the push, so it must report
  // the end itself. The button is settled first.
  PushFinished();
}

// A missing M_Ads counts as no video and hides the button. The answer is a sample taken at this
// moment; RewardedVideoButton checks availability again on the click, since it can change while
// the screen is open.
void FailMenuScreen::ShowContinue() {
  const M_Ads* ads = M_Ads::I();
  Show(Button_Continue, ads && ads->IsRewardedAvailable);
}

void SettingsScreen::Describe(engine::TypeDescriptor<SettingsScreen>& d) {
  DescribeScreen(d);
  d.Field("Button_GDPR", &SettingsScreen::Button_GDPR)
      .Field("Toggle_SoundFX", &SettingsScreen::Toggle_SoundFX)
      .Field("Toggle_Music", &SettingsScreen::Toggle_Music)
      .Field("Toggle_Vibration", &SettingsScreen::Toggle_Vibration);
}

void SettingsScreen::OnSetup() {
  const M_Config* config = M_Config::I();
  if (!config) return;
  // These lines hide controls only. A sound, music or vibration state stored earlier is not
  // altered by hiding its toggle.
  Show(Button_GDPR, config->IsSystemActive_GDPR);
  Show(Toggle_SoundFX, config->IsSystemActive_Sound);
  Show(Toggle_Music, config->IsSystemActive_Music);
  Show(Toggle_Vibration, config->IsSystemActive_Vibration);
}

}  // namespace game
