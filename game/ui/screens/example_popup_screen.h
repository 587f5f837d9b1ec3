// The sample popup: shows the "message" entry of its push payload and closes itself with OK.
#pragma once

#include "game/ui/navigation/ui_screen.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class ExamplePopupScreen : public UIScreen {
 public:
  engine::Ref<engine::Text> messageLabel;
  engine::Ref<engine::Button> okButton;

  static void Describe(engine::TypeDescriptor<ExamplePopupScreen>& d);

  void OnSetup() override;
  // Throws the payload's missing-key or cast error before reporting, as a push without a text
  // "message" is a programming error.
  void OnPush(const Data* data) override;
  void OnPop() override { PopFinished(); }
  void OnFocus() override {}
  void OnFocusLost() override {}

 private:
  void HandleOkClicked();
};

}  // namespace game
