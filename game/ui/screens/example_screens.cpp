/*
 * Runs a two-screen demo: four menu buttons each queue a popup with its own message, and the
 * popup's OK button queues its removal. The message travels in a Data bag under the key "message",
 * written by the menu and read by the popup, so both ends must keep the same key. Both screens
 * bind their clicks in OnSetup and fill their label in OnPush before reporting PushFinished.
 */
#include "game/ui/navigation/ui_manager.h"
#include "game/ui/screens/example_menu_screen.h"
#include "game/ui/screens/example_popup_screen.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace game {

const UIScreen::Id ExampleMenuScreen::PopupId{"ExamplePopup"};

void ExampleMenuScreen::Describe(engine::TypeDescriptor<ExampleMenuScreen>& d) {
  DescribeScreen(d);
  d.Field("headerLabel", &ExampleMenuScreen::headerLabel)
      .Field("buttonA", &ExampleMenuScreen::buttonA)
      .Field("buttonB", &ExampleMenuScreen::buttonB)
      .Field("buttonC", &ExampleMenuScreen::buttonC)
      .Field("buttonD", &ExampleMenuScreen::buttonD);
}

// Unlike the header label, the four buttons are used without a check, so the content has to bind
// them all before setup runs.
void ExampleMenuScreen::OnSetup() {
  // Added once per instance and never removed.
  buttonA->onClick.AddListener([this] { HandleButtonAClicked(); });
  buttonB->onClick.AddListener([this] { HandleButtonBClicked(); });
  buttonC->onClick.AddListener([this] { HandleButtonCClicked(); });
  buttonD->onClick.AddListener([this] { HandleButtonDClicked(); });
}

void ExampleMenuScreen::Header(const std::string& text) {
  if (engine::Text* label = headerLabel.Get()) label->text = text;
}

void ExampleMenuScreen::OnPush(const Data*) {
  Header("Click on a button...");
  PushFinished();
}

void ExampleMenuScreen::OnFocus() {
  if (headerLabel) headerLabel->object().SetActive(true);
}

// Hides the label without clearing it: text that a click handler sets while the header is inactive
// is there when OnFocus shows it again.
void ExampleMenuScreen::OnFocusLost() {
  if (headerLabel) headerLabel->object().SetActive(false);
}

void ExampleMenuScreen::HandleButtonAClicked() {
  DisplayPopup("You clicked a button, good job!");
  Header("Button A clicked. Click another...");
}

void ExampleMenuScreen::HandleButtonBClicked() {
  DisplayPopup("Look at those button mashing skills!");
  Header("Button B clicked. Click another...");
}

void ExampleMenuScreen::HandleButtonCClicked() {
  DisplayPopup("Your a natural, do you think you could click another but with more pizzazz?");
  Header("Button C clicked. Click another...");
}

void ExampleMenuScreen::HandleButtonDClicked() {
  DisplayPopup("If you keep clicking buttons like that, you are gonna put me out of the job!");
  Header("Button D clicked. Click another...");
}

// Builds a fresh bag for each click. It is held by shared_ptr, so it can outlive this call while
// the push waits in the queue.
void ExampleMenuScreen::DisplayPopup(const std::string& message) {
  auto data = std::make_shared<Data>(1);
  data->Add("message", message);
  UIManager::Need()->QueuePush(PopupId, data);
}

void ExamplePopupScreen::Describe(engine::TypeDescriptor<ExamplePopupScreen>& d) {
  DescribeScreen(d);
  d.Field("messageLabel", &ExamplePopupScreen::messageLabel)
      .Field("okButton", &ExamplePopupScreen::okButton);
}

void ExamplePopupScreen::OnSetup() {
  okButton->onClick.AddListener([this] { HandleOkClicked(); });
}

void ExamplePopupScreen::OnPush(const Data* data) {
  // The message is mandatory: a push without data throws here, before the label is touched and
  // before PushFinished is reached.
  if (!data) throw std::out_of_range("[Quillon.Screen.Data] No object found for key 'message'");
  const std::string message = data->Get<std::string>("message");
  if (engine::Text* label = messageLabel.Get()) label->text = message;
  PushFinished();
}

void ExamplePopupScreen::HandleOkClicked() {
  UIManager::Need()->QueuePop();
}

}  // namespace game
