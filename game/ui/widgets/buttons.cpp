/*
 * Defines what the back, rewarded-video and privacy buttons do on a click. The back button queues
 * a pop on the screen manager. A rewarded button asks M_Ads for a video and gets the result later
 * in RewardedVideoCallBack, where the continue button raises its event if the video was watched.
 */
#include <string>

#include "game/flow/m_observer.h"
#include "game/services/m_ads.h"
#include "game/ui/navigation/ui_manager.h"
#include "game/ui/widgets/button_gdpr.h"
#include "game/ui/widgets/rewarded_buttons.h"
#include "game/ui/widgets/screen_buttons.h"
#include "platform/core/log.h"

namespace game {

namespace {
// For example, "Continue" with true gives "Continue isWatched:True".
std::string WatchedLine(const char* what, bool isWatched) {
  return std::string(what) + " isWatched:" + (isWatched ? "True" : "False");
}
}  // namespace

void Button_BackScreen::Describe(engine::TypeDescriptor<Button_BackScreen>& d) {
  d.Field("buttonBackScreen", &Button_BackScreen::buttonBackScreen);
}

// This class does not derive from ButtonBehaviour, so it makes the same three button_click calls
// itself: take, attach, clear.
void Button_BackScreen::OnCreate() {
  button_click::TakeButton(*this, buttonBackScreen);
}

void Button_BackScreen::OnEnable() {
  button_click::Attach(buttonBackScreen, [this] { ButtonBackScreenOnClick(); });
}

void Button_BackScreen::OnDisable() {
  button_click::Clear(buttonBackScreen);
}

void Button_BackScreen::ButtonBackScreenOnClick() {
  if (UIManager* manager = UIManager::I()) manager->QueuePop();
}

void RewardedVideoButton::CurrentButtonOnClick() {
  ButtonBehaviour::CurrentButtonOnClick();
  M_Ads* ads = M_Ads::I();
  // Checked at the click itself, because a video that was available when the button was shown may
  // be gone by now.
  if (!ads || !ads->IsRewardedAvailable) return;
  // The answer comes later, from the panel; a button gone by then hears nothing.
  ads->ShowRewardedVideo([self = engine::Ref<RewardedVideoButton>(this)](bool isWatched) {
    if (RewardedVideoButton* button = self.Get()) button->RewardedVideoCallBack(isWatched);
  });
}

void Button_Continue::RewardedVideoCallBack(bool isWatched) {
  if (isWatched) M_Observer::OnGameContinue.Raise();
  engine::Log::Info(WatchedLine("Continue", isWatched));
}

void Button_StartWithPlusXXItems::RewardedVideoCallBack(bool isWatched) {
  engine::Log::Info(WatchedLine("StartWithPlusXXItems", isWatched));
}

void Button_GDPR::CurrentButtonOnClick() {
  ButtonBehaviour::CurrentButtonOnClick();
  engine::Log::Info("Click GDPR button");
}

}  // namespace game
