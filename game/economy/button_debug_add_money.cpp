/*
 * Passes each click to the base button first, then to M_Money if there is one.
 */
#include "game/economy/button_debug_add_money.h"

#include "game/economy/m_money.h"

namespace game {

void Button_DebugAddMoney::CurrentButtonOnClick() {
  ButtonBehaviour::CurrentButtonOnClick();
  if (M_Money* money = M_Money::I()) money->AddMoneyCollectedInTheGame(100);
}

}  // namespace game
