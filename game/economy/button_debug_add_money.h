// A tester's way to money: each click adds 100 to the money collected in the level (and so to
// the total).
#pragma once

#include "game/ui/widgets/button_behaviour.h"

namespace game {

class Button_DebugAddMoney : public ButtonBehaviour {
 public:
  void CurrentButtonOnClick() override;
};

}  // namespace game
