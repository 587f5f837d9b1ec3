// The sample menu and popup, and the empty screen, on their shipped templates.
#include <gtest/gtest.h>

#include "game/game_types.h"
#include "game/ui/screens/example_menu_screen.h"
#include "game/ui/screens/example_popup_screen.h"
#include "platform/content/engine_types.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "tests/game/ui/screen_fixture.h"

namespace {

using game::UIScreen;

class SampleScreensTest : public ui_test::ScreenTest {
 protected:
  // The base SetUp makes the world, so the library can be handed to its Resources service only
  // afterwards.
  void SetUp() override {
    engine::RegisterEngineTypes(engine::Registry::Global());
    game::RegisterGameTypes(engine::Registry::Global());
    ScreenTest::SetUp();
    library = std::make_unique<engine::ContentLibrary>(RUNNER_CONTENT_DIR);
    world().Service<engine::Resources>().Library(library.get());
  }
  // The screen is fetched straight after the push with no frame in between, so this relies on
  // QueuePush creating it at once when the manager is idle.
  game::ExampleMenuScreen& PushMenu() {
    manager->QueuePush(UIScreen::Id("ExampleMenu"));
    return *manager->GetScreen<game::ExampleMenuScreen>(UIScreen::Id("ExampleMenu"));
  }
  // Resources gets only the raw pointer, so this has to stay alive for as long as screens are
  // loaded from it.
  std::unique_ptr<engine::ContentLibrary> library;
};

TEST_F(SampleScreensTest, TheMenuHeaderFollowsItsButtonsAndHidesUnderThePopup) {
  game::ExampleMenuScreen& menu = PushMenu();
  EXPECT_EQ(menu.headerLabel->text, "Click on a button...");
  menu.buttonC->onClick.Invoke();
  EXPECT_EQ(menu.headerLabel->text, "Button C clicked. Click another...");
  // The names run from the top of the stack down, so the popup comes first.
  EXPECT_EQ(Stack(), (std::vector<std::string>{"ExamplePopup", "ExampleMenu"}));
  EXPECT_FALSE(menu.headerLabel->object().ActiveSelf());
  auto* popup = manager->GetScreen<game::ExamplePopupScreen>(UIScreen::Id("ExamplePopup"));
  EXPECT_EQ(popup->messageLabel->text,
            "Your a natural, do you think you could click another but with more pizzazz?");
  popup->okButton->onClick.Invoke();
  EXPECT_EQ(Stack(), std::vector<std::string>{"ExampleMenu"});
  EXPECT_TRUE(menu.headerLabel->object().ActiveSelf());
  // The menu is on the stack but is of another class; asking for it as the wrong type throws
  // instead of returning null.
  EXPECT_THROW(manager->GetScreen<game::ExamplePopupScreen>(UIScreen::Id("ExampleMenu")),
               std::runtime_error);
}

// The data holds only the key "other", so reading "message" throws inside OnPush. The manager has
// to catch that, log exactly one error, take the screen off the stack and return to Ready;
// otherwise later pushes could not go ahead.
TEST_F(SampleScreensTest, APopupWithoutAMessageFailsBeforeReportingAndIsTakenBack) {
  auto data = std::make_shared<UIScreen::Data>();
  data->Add("other", 1);
  manager->QueuePush(UIScreen::Id("ExamplePopup"), data);
  EXPECT_EQ(Errors(), std::vector<std::string>{"[UIManager] Screen ExamplePopup failed in OnPush: "
                                               "[Quillon.Screen.Data] No object found for key "
                                               "'message'"});
  EXPECT_EQ(manager->CurrentState(), game::UIManager::State::Ready);
  EXPECT_TRUE(Stack().empty());
}

// No frames are run between the steps, so the manager must be Ready as soon as each call returns,
// which holds only if the screen reports its push and its pop at once.
TEST_F(SampleScreensTest, TheEmptyPlaceholderScreensLeaveTheManagerReadyAfterEachStep) {
  manager->QueuePush(game::ScreenIds::Shop);
  EXPECT_EQ(manager->CurrentState(), game::UIManager::State::Ready);
  manager->QueuePop();
  EXPECT_EQ(manager->CurrentState(), game::UIManager::State::Ready);
  EXPECT_TRUE(Stack().empty());
}

}  // namespace
