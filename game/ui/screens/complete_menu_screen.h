// The plain level-complete screen: the money counter and the settings button by their
// switches; its next-level button moves on.
#pragma once

#include "game/ui/screens/instant_screen.h"

namespace game {

class CompleteMenuScreen : public InstantScreen {
 public:
  engine::Ref<engine::Object> Container_MoneyInfo;
  engine::Ref<engine::Object> Button_Settings;

  static void Describe(engine::TypeDescriptor<CompleteMenuScreen>& d);

  void OnSetup() override;
};

}  // namespace game
