// The privacy-consent button of the settings screen. There is no consent screen behind it yet;
// a click only says so in the log.
#pragma once

#include "game/ui/widgets/button_behaviour.h"

namespace game {

class Button_GDPR : public ButtonBehaviour {
 public:
  void CurrentButtonOnClick() override;
};

}  // namespace game
