// Buttons around the rewarded video: the two that offer one (continue after a fail, start with
// extra items) and the two answers on the rewarded panel.
#pragma once

#include "game/services/m_ads.h"
#include "game/ui/widgets/button_behaviour.h"

namespace game {

// On a click, asks for a rewarded video when one is available, answered through
// RewardedVideoCallBack; otherwise the click gives only the feedback.
class RewardedVideoButton : public ButtonBehaviour {
 public:
  void CurrentButtonOnClick() override;
  virtual void RewardedVideoCallBack(bool isWatched) = 0;
};

class Button_Continue : public RewardedVideoButton {
 public:
  // Watched: the level goes on. Either way the answer is logged.
  void RewardedVideoCallBack(bool isWatched) override;
};

class Button_StartWithPlusXXItems : public RewardedVideoButton {
 public:
  // Only logs the answer: what the items would be is not decided yet.
  void RewardedVideoCallBack(bool isWatched) override;
};

// Answers the open rewarded show through M_Ads::OnRewardedReturn.
template <bool Watched>
class RewardedAnswerButton : public ButtonBehaviour {
 public:
  void CurrentButtonOnClick() override {
    ButtonBehaviour::CurrentButtonOnClick();
    M_Ads::OnRewardedReturn.Raise(Watched);
  }
};

class Button_RewardedWatched : public RewardedAnswerButton<true> {};
class Button_RewardedCancelled : public RewardedAnswerButton<false> {};

}  // namespace game
