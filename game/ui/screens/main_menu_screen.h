// The start screen: the way to start that the tutorial kind asks for (a drag hint or the start
// button), the money counter, the upgrades and the settings button, each by its switch.
#pragma once

#include "game/ui/screens/instant_screen.h"

namespace game {

class MainMenuScreen : public InstantScreen {
 public:
  engine::Ref<engine::Object> Container_MoneyInfo;
  engine::Ref<engine::Object> Container_UpgradeSystem;
  engine::Ref<engine::Object> Button_Settings;
  engine::Ref<engine::Object> Container_TutorialDragToPlay;
  engine::Ref<engine::Object> Container_TutorialSwipeToPlay;
  engine::Ref<engine::Object> Container_StartGame;

  static void Describe(engine::TypeDescriptor<MainMenuScreen>& d);

  void OnSetup() override;
};

}  // namespace game
