/*
 * Handles the clicks on the level-end screens. Buttons either move the menu on to its next screen
 * or ask for a rewarded video and tell their screen once it was watched. No button keeps a pointer
 * to a screen; each looks it up by id when needed.
 */
#include "game/economy/level_end_buttons.h"

#include "game/economy/level_end_multiply_collected_money_screen.h"
#include "game/economy/level_end_unlock_screen.h"
#include "game/services/m_ads.h"
#include "game/ui/navigation/m_menu.h"
#include "game/ui/navigation/ui_manager.h"

namespace game {

namespace {
// Gives nullptr when there is no UIManager, so callers test the result.
template <class Screen>
Screen* LevelEndScreen(const UIScreen::Id& id) {
  UIManager* ui = UIManager::I();
  return ui ? ui->GetScreen<Screen>(id) : nullptr;
}

void NextScreen() {
  if (M_Menu* menu = M_Menu::I()) menu->GoToNextScreen();
}
}  // namespace

void Button_LevelEndMultiplyCollectedMoney_Claim::OnFirstFrame() {
  if (auto* screen = LevelEndScreen<LevelEndMultiplyCollectedMoneyScreen>(
          ScreenIds::LevelEndMultiplyCollectedMoney))
    screen->ClaimText = claimText;
}

void Button_LevelEndMultiplyCollectedMoney_Claim::CurrentButtonOnClick() {
  ButtonBehaviour::CurrentButtonOnClick();
  // The screen hears of the press before the video is requested, whether or not it is then
  // watched.
  if (auto* screen = LevelEndScreen<LevelEndMultiplyCollectedMoneyScreen>(
          ScreenIds::LevelEndMultiplyCollectedMoney))
    screen->ClaimPressed();
  if (M_Ads* ads = M_Ads::I())
    ads->ShowRewardedVideo([](bool watched) {
      // An unwatched video ends here without a reward. The callback captures nothing and finds the
      // screen again, so it does not depend on the button or on the earlier pointer.
      if (!watched) return;
      if (auto* screen = LevelEndScreen<LevelEndMultiplyCollectedMoneyScreen>(
              ScreenIds::LevelEndMultiplyCollectedMoney))
        screen->ClaimRewardedVideoWatched();
    });
}

void Button_LevelEndMultiplyCollectedMoney_LoseIt::CurrentButtonOnClick() {
  ButtonBehaviour::CurrentButtonOnClick();
  NextScreen();
}

void Button_LevelEndUnlock_FillFaster::CurrentButtonOnClick() {
  ButtonBehaviour::CurrentButtonOnClick();
  // Without M_Ads the click does nothing beyond the base behaviour.
  if (M_Ads* ads = M_Ads::I())
    ads->ShowRewardedVideo([](bool watched) {
      if (!watched) return;
      if (auto* screen = LevelEndScreen<LevelEndUnlockScreen>(ScreenIds::LevelEndUnlock))
        screen->FillFasterRewardedVideoWatched();
    });
}

void Button_LevelEndUnlock_NextLevel::CurrentButtonOnClick() {
  ButtonBehaviour::CurrentButtonOnClick();
  NextScreen();
}

void Button_LevelEndUnlock_NoThanks::CurrentButtonOnClick() {
  ButtonBehaviour::CurrentButtonOnClick();
  NextScreen();
}

}  // namespace game
