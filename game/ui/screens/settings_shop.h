// The shop screen, pushed over whatever is showing; everything it shows is its template's.
#pragma once

#include "game/ui/screens/instant_screen.h"

namespace game {

class SettingsShop : public InstantScreen {
 public:
  static void Describe(engine::TypeDescriptor<SettingsShop>& d) { DescribeScreen(d); }

  void OnSetup() override {}
};

}  // namespace game
