// A sample of the screen manager's use: a menu of four buttons, each of which opens the sample
// popup with its own message. The game's own flow never pushes it.
#pragma once

#include "game/ui/navigation/ui_screen.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class ExampleMenuScreen : public UIScreen {
 public:
  engine::Ref<engine::Text> headerLabel;
  engine::Ref<engine::Button> buttonA;
  engine::Ref<engine::Button> buttonB;
  engine::Ref<engine::Button> buttonC;
  engine::Ref<engine::Button> buttonD;

  // The popup's id; its template is "Screen_ExamplePopup".
  static const Id PopupId;

  static void Describe(engine::TypeDescriptor<ExampleMenuScreen>& d);

  void OnSetup() override;
  void OnPush(const Data* data) override;
  void OnPop() override { PopFinished(); }
  void OnFocus() override;
  void OnFocusLost() override;

 private:
  void HandleButtonAClicked();
  void HandleButtonBClicked();
  void HandleButtonCClicked();
  void HandleButtonDClicked();
  void DisplayPopup(const std::string& message);
  void Header(const std::string& text);
};

}  // namespace game
