// A monkey on the shipped game: random taps, drags and finger moves over whatever is on screen,
// with invariants checked after every frame. RUNNER_MONKEY_SECONDS sets the game time (two
// minutes by default; the long run is thirty).
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <set>

#include "game/economy/m_money.h"
#include "game/game_types.h"
#include "game/services/m_ads.h"
#include "game/ui/navigation/ui_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/content/content_library.h"
#include "platform/content/engine_types.h"
#include "platform/input/touch.h"
#include "tests/support/game_test.h"

namespace {

class MonkeyTest : public testing_support::GameTest {};

TEST_F(MonkeyTest, RandomInputNeverBreaksTheScreensTheClockOrTheWallet) {
  StartShippedGame();

  const char* configured = std::getenv("RUNNER_MONKEY_SECONDS");
  const long frames = host().FramesFor(configured ? std::atof(configured) : 120.0);
  std::mt19937 random(7);
  const auto w = static_cast<float>(world().screen().Width());
  const auto h = static_cast<float>(world().screen().Height());
  std::uniform_real_distribution<float> x(0, w), y(0, h);
  auto& touch = world().Service<engine::Touch>();
  bool down[3] = {false, false, false};
  bool shown = false;  // the main menu comes once the first level is ready
  std::set<std::string> visited;
  for (long frame = 0; frame < frames; ++frame) {
    // Now and then a finger goes down, moves or lifts; finger 0 is the one the UI follows.
    const int finger = static_cast<int>(random() % 3);
    switch (random() % 8) {
      case 0:
        if (!down[finger]) touch.FingerDown(finger, {x(random), y(random)});
        down[finger] = true;
        break;
      case 1:
        if (down[finger]) touch.FingerUp(finger, {x(random), y(random)});
        down[finger] = false;
        break;
      case 2:
      case 3:
        if (down[finger]) touch.FingerMove(finger, {x(random), y(random)});
        break;
      default:
        break;
    }
    host().Frame();
    const game::UIManager* ui = game::UIManager::I();
    ASSERT_NE(ui, nullptr);
    shown = shown || !ui->StackNames().empty();
    for (const std::string& screen : ui->StackNames()) visited.insert(screen);
    if (shown && ui->QueueLength() == 0) {
      ASSERT_EQ(ui->CurrentState(), game::UIManager::State::Ready) << "frame " << frame;
      ASSERT_FALSE(ui->StackNames().empty()) << "frame " << frame;
    }
    const game::M_Ads* ads = game::M_Ads::I();
    ASSERT_EQ(world().time().TimeScale() == 0.0f, ads && ads->Showing()) << "frame " << frame;
    ASSERT_GE(game::M_Money::TotalMoney(), 0) << "frame " << frame;
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // The monkey gets around: past the start screen into play and onto the screens over it.
  EXPECT_GE(visited.size(), 3u);
  std::string seen;
  for (const std::string& screen : visited) seen += screen + " ";
  std::cout << "screens visited: " << seen << "\n";
}

}  // namespace
