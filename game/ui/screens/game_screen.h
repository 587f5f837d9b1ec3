// The in-level screen: the money counter with the debug add-money button, the debug controls
// and the settings button, each by its switch.
#pragma once

#include "game/ui/screens/instant_screen.h"

namespace game {

class GameScreen : public InstantScreen {
 public:
  engine::Ref<engine::Object> Container_MoneyInfo;
  engine::Ref<engine::Object> Container_Debug;
  engine::Ref<engine::Object> Button_Settings;
  engine::Ref<engine::Object> Button_DebugAddMoney;

  static void Describe(engine::TypeDescriptor<GameScreen>& d);

  void OnSetup() override;
};

}  // namespace game
