// Two fingers in the shipped game: one steers the runner, the other presses buttons meanwhile.
#include "game/economy/m_money.h"
#include "game/gameplay/player_controller.h"
#include "tests/game/ui/shipped_game_fixture.h"

namespace ui_test {
namespace {

using game::ScreenIds;

class TwoFingersTest : public ShippedGameTest {
 protected:
  game::PlayerController& Runner() { return *game::PlayerController::Instance(); }
  // Where a steering finger moved by dx from its down puts the runner's target (the moves here
  // stay well inside the track's bounds).
  float TargetFor(float start, float dx) {
    return start + dx / static_cast<float>(world().screen().Width()) * 10.0f;
  }
};

TEST_F(TwoFingersTest, ASecondFingerPressesAButtonWhileTheFirstSteersAndSteeringKeepsToTheFirst) {
  config().TutorialType = game::Tutorial_Type::DragToPlay;
  game::UIScreen& menu = Fresh(ScreenIds::MainMenu);
  host().Frame();
  // The first finger's drag on the tutorial area starts the run and steers.
  const engine::Vec2 from =
      engine::ScreenRectOf(Part(menu, "Container_TutorialDragToPlay")).Center();
  touch().FingerDown(0, from);
  host().Frame();
  touch().FingerMove(0, from + engine::Vec2(40, 0));
  host().Frame();
  ASSERT_EQ(ui().StackNames(), std::vector<std::string>{"Game"});
  const float start = Runner().InitialPlayerPosition;
  engine::Object& addMoney = Part(*ui().GetTopScreen(), "Button_DebugAddMoney");
  ASSERT_TRUE(Reachable(addMoney));
  const engine::Vec2 button = engine::ScreenRectOf(addMoney).Center();
  game::M_Money::I()->MoneyCollectedInTheGame = 0;

  // A tap with a second finger while the first moves on, in the same frame: both count.
  touch().FingerMove(0, from + engine::Vec2(120, 0));
  touch().FingerDown(1, button);
  touch().FingerUp(1, button);
  host().Frame();
  EXPECT_EQ(game::M_Money::I()->MoneyCollectedInTheGame, 100);
  EXPECT_FLOAT_EQ(Runner().CurrentHorizontalPosition, TargetFor(start, 120));
  // A second finger held and dragged far away leaves the steering to the first.
  touch().FingerDown(2, {50, 300});
  host().Frame();
  touch().FingerMove(2, {900, 300});
  touch().FingerMove(0, from + engine::Vec2(60, 0));
  host().Frame();
  EXPECT_FLOAT_EQ(Runner().CurrentHorizontalPosition, TargetFor(start, 60));
  // With the first one lifted, the one still held does not take over; a new finger steers.
  touch().FingerUp(0, from + engine::Vec2(60, 0));
  host().Frame();
  const float left = Runner().CurrentHorizontalPosition;
  touch().FingerMove(2, {100, 300});
  host().Frame();
  EXPECT_FLOAT_EQ(Runner().CurrentHorizontalPosition, left);
  touch().FingerUp(2, {100, 300});
  touch().FingerDown(4, {500, 300});
  host().Frame();
  const float again = Runner().InitialPlayerPosition;
  touch().FingerMove(4, {400, 300});
  host().Frame();
  EXPECT_FLOAT_EQ(Runner().CurrentHorizontalPosition, TargetFor(again, -100));
  EXPECT_EQ(ui().StackNames(), std::vector<std::string>{"Game"});
  EXPECT_EQ(game::M_Money::I()->MoneyCollectedInTheGame, 100);
}

}  // namespace
}  // namespace ui_test
