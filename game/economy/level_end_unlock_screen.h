// The level-end unlock progress: the next unlockable item fills up one step per level, with a
// percent caption, and unlocks with light rays when full. Below it the player gets the next-
// level button, or a rewarded video to fill one step more and a no-thanks button.
#pragma once

#include "game/ui/navigation/ui_screen.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

class LevelEndUnlockScreen : public UIScreen {
 public:
  engine::Ref<engine::Object> GodLight;
  engine::Ref<engine::Text> PercentText;
  engine::Ref<engine::Image> UnlockImageStroke;
  engine::Ref<engine::Image> UnlockImageColourful;
  float fillAnimationDuration = 0.75f;
  engine::Ref<engine::Object> Button_LevelEndUnlock_FillFaster;
  engine::Ref<engine::Object> Button_LevelEndUnlock_NoThanks;
  engine::Ref<engine::Object> Button_LevelEndUnlock_NextLevel;
  float beginFillAmount = 0;
  float endFillAmount = 0;

  static void Describe(engine::TypeDescriptor<LevelEndUnlockScreen>& d);

  void OnSetup() override {}
  void OnPush(const Data*) override {
    PushFinished();
    FillAnimationPlay();
  }
  void OnPop() override { PopFinished(); }
  void OnFocus() override {}
  void OnFocusLost() override {}

  void FillAnimationPlay();
  void UnlockItem();
  void TurnOffAllButtons();
  void RefreshAllButtons();
  void FillFasterRewardedVideoWatched();

 private:
  void Show(const engine::Ref<engine::Object>& button, bool shown);
};

}  // namespace game
