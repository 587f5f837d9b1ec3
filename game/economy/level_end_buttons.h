// The buttons of the two level-end screens. Each gives the button-press feedback first.
#pragma once

#include "game/ui/widgets/button_behaviour.h"
#include "platform/ui/text.h"

namespace game {

// Asks for a rewarded video; a watched one claims the multiplied money.
class Button_LevelEndMultiplyCollectedMoney_Claim : public ButtonBehaviour {
 public:
  engine::Ref<engine::Text> claimText;

  static void Describe(engine::TypeDescriptor<Button_LevelEndMultiplyCollectedMoney_Claim>& d) {
    ButtonBehaviour::Describe(d);
    d.Field("claimText", &Button_LevelEndMultiplyCollectedMoney_Claim::claimText);
  }
  void CurrentButtonOnClick() override;

 protected:
  // Hands the caption to the screen before the arrow first enters a band.
  void OnFirstFrame() override;
};

// Keeps the collected money as it is and moves the level-end walk on.
class Button_LevelEndMultiplyCollectedMoney_LoseIt : public ButtonBehaviour {
 public:
  void CurrentButtonOnClick() override;
};

// Asks for a rewarded video; a watched one fills the unlock progress one step more.
class Button_LevelEndUnlock_FillFaster : public ButtonBehaviour {
 public:
  void CurrentButtonOnClick() override;
};

class Button_LevelEndUnlock_NextLevel : public ButtonBehaviour {
 public:
  void CurrentButtonOnClick() override;
};

class Button_LevelEndUnlock_NoThanks : public ButtonBehaviour {
 public:
  void CurrentButtonOnClick() override;
};

}  // namespace game
