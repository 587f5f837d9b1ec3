// The shipped screens laid out on phones from 9:16 to 9:21, with and without a notch and a home
// bar: on every screen no two of the player's controls and counters overlap, and none leaves
// the safe area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/economy/m_money.h"
#include "game/game_types.h"
#include "game/ui/navigation/ui_manager.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/game_test.h"

namespace {

using game::ScreenIds;

class SafeAreaLayoutTest : public testing_support::GameTest {};

// The rectangles must intersect on both axes. The comparisons are strict, so rectangles that share
// only an edge don't count: with x ranges 0 to 10 and 10 to 20, 10 < 10 is false.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST_F(SafeAreaLayoutTest, NoTwoControlsOverlapAndNoneLeavesTheSafeArea) {
  struct Phone {
    // All four are in screen pixels; top and bottom are the strips cut off by the notch and the
    // home bar, 0 where the phone has none.
    int width, height, top, bottom;
  };
  const Phone phones[] = {
      {1080, 1920, 0, 0}, {720, 1280, 0, 0},      {1080, 2340, 100, 60}, {1080, 2400, 120, 80},
      {390, 844, 47, 34}, {1170, 2532, 141, 102}, {1080, 2520, 130, 90}, {1080, 1920, 96, 64},
  };
  struct Screen {
    const game::UIScreen::Id* id;
    // Paths from the screen's root, as Transform::Find takes them. A path that isn't found ends
    // the test, so renaming a part in a template means changing it here too.
    std::vector<const char*> parts;
  };
  const std::vector<Screen> screens = {
      {&ScreenIds::MainMenu,
       {"Button_Settings", "Button_Shop", "Container_LevelInfo", "Container_MoneyInfo",
        "Container_UpgradeSystem/Button_UpgradeSpeed",
        "Container_UpgradeSystem/Button_UpgradePower", "Container_UpgradeSystem/Button_UpgradeAsdf",
        "Container_TutorialDragToPlay/Hint", "Container_TutorialDragToPlay/Track/Hand"}},
      {&ScreenIds::Game,
       {"Button_Settings", "Container_LevelInfo", "Container_MoneyInfo", "Button_DebugAddMoney"}},
      {&ScreenIds::CompleteMenu,
       {"Button_Settings", "Container_LevelInfo", "Container_MoneyInfo", "Title",
        "Button_NextLevel"}},
      {&ScreenIds::FailMenu,
       {"Button_Settings", "Container_LevelInfo", "Container_MoneyInfo", "Title", "Button_Continue",
        "Button_Retry"}},
      {&ScreenIds::LevelEndMultiplyCollectedMoney,
       {"Title", "MoneyInfo", "Collected", "Multiplier",
        "Buttons/Button_LevelEndMultiplyCollectedMoney_Claim",
        "Buttons/Button_LevelEndMultiplyCollectedMoney_LoseIt"}},
      {&ScreenIds::LevelEndUnlock,
       {"Title", "Item/Stroke", "Percent", "Button_LevelEndUnlock_NextLevel"}},
  };
  for (const Phone& phone : phones) {
    // Each phone gets a newly started game. The size and insets have to be in options_ before
    // StartShippedGame, so the old host is stopped first.
    StopHost();
    options_.screenWidth = phone.width;
    options_.screenHeight = phone.height;
    options_.safeTop = phone.top;
    options_.safeBottom = phone.bottom;
    StartShippedGame();
    host().RunFrames(2);
    // The y axis points up, so the bottom inset raises the lower edge and the top inset lowers the
    // upper one. For 1080x2340 with 100 and 60, the safe area is x 0 to 1080 and y 60 to 2240.
    const engine::Rect safe{
        {0.0f, static_cast<float>(phone.bottom)},
        {static_cast<float>(phone.width), static_cast<float>(phone.height - phone.top)}};
    for (const Screen& s : screens) {
      game::UIManager& ui = *game::UIManager::I();
      // The stack is emptied so that the screen is measured alone, and the money is added before
      // the push so that an amount is already there when the screen opens.
      ui.AllScreensPop();
      game::M_Money::I()->AddMoneyCollectedInTheGame(100);
      ui.QueuePush(*s.id);
      host().RunSeconds(2.5);
      const game::UIScreen* screen = ui.GetScreen<game::UIScreen>(*s.id);
      ASSERT_NE(screen, nullptr) << s.id->ToString();
      std::vector<std::pair<std::string, engine::Rect>> shown;
      for (const char* part : s.parts) {
        const engine::Transform* t = screen->transform().Find(part);
        ASSERT_NE(t, nullptr) << part;
        // A part that is switched off takes up no room for the player, so it is left out of both
        // checks below.
        if (!t->object().ActiveInHierarchy()) continue;
        shown.emplace_back(part, engine::ScreenRectOf(t->object()));
      }
      const std::string where = std::to_string(phone.width) + "x" + std::to_string(phone.height) +
                                " " + s.id->ToString() + " ";
      // At most one listed part may be hidden; the main menu, with nine, must show eight. Without
      // this, a screen that showed nothing would pass, since the loops below would have nothing to
      // compare.
      EXPECT_GE(shown.size(), s.parts.size() - 1) << where;
      for (size_t i = 0; i < shown.size(); ++i) {
        const engine::Rect& r = shown[i].second;
        // Half a pixel is allowed for rounding: with the safe bottom at 60, a lower edge at 59.5
        // passes and one at 59.4 fails.
        EXPECT_TRUE(r.min.x >= safe.min.x - 0.5f && r.min.y >= safe.min.y - 0.5f &&
                    r.max.x <= safe.max.x + 0.5f && r.max.y <= safe.max.y + 0.5f)
            << where << shown[i].first << " leaves the safe area";
        // Starting at i + 1 compares each pair once and no part with itself.
        for (size_t j = i + 1; j < shown.size(); ++j)
          EXPECT_FALSE(Overlap(r, shown[j].second))
              << where << shown[i].first << " overlaps " << shown[j].first;
      }
    }
  }
}

}  // namespace
