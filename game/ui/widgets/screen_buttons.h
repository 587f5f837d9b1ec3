// Buttons that open a screen over the current one, and the back button that closes the top
// screen. The back button stands apart: it gives no haptic feedback.
#pragma once

#include "game/ui/navigation/ui_manager.h"
#include "game/ui/widgets/button_behaviour.h"

namespace game {

// Queues a push of one screen over the current one on the screen manager.
template <const UIScreen::Id* Screen>
class ScreenPushButton : public ButtonBehaviour {
 public:
  void CurrentButtonOnClick() override {
    ButtonBehaviour::CurrentButtonOnClick();
    if (UIManager* manager = UIManager::I()) manager->QueuePush(*Screen);
  }
};

class Button_Settings : public ScreenPushButton<&ScreenIds::Settings> {};
class Button_Shop : public ScreenPushButton<&ScreenIds::Shop> {};

class Button_BackScreen : public engine::Component {
 public:
  static void Describe(engine::TypeDescriptor<Button_BackScreen>& d);

  // Queues a pop of the top screen.
  void ButtonBackScreenOnClick();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::Button> buttonBackScreen;
};

}  // namespace game
