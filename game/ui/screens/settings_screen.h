// The settings screen, pushed over whatever is showing: the sound, music and vibration
// switches and the privacy-consent button, each by its switch.
#pragma once

#include "game/ui/screens/instant_screen.h"

namespace game {

class SettingsScreen : public InstantScreen {
 public:
  engine::Ref<engine::Object> Button_GDPR;
  engine::Ref<engine::Object> Toggle_SoundFX;
  engine::Ref<engine::Object> Toggle_Music;
  engine::Ref<engine::Object> Toggle_Vibration;

  static void Describe(engine::TypeDescriptor<SettingsScreen>& d);

  void OnSetup() override;
};

}  // namespace game
