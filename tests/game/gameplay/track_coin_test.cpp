// Coins on the shipped first level: the runner steered through the first line of coins takes
// each one once, the wallet gets their value, a coin flies to the money counter and is gone
// when it lands, and the chime and the light tap follow the sound and vibration switches.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/economy/container_money_info.h"
#include "game/economy/m_money.h"
#include "game/flow/m_observer.h"
#include "game/gameplay/player_controller.h"
#include "game/gameplay/track_coin.h"
#include "platform/audio/audio_device.h"
#include "platform/devices/haptics.h"
#include "platform/input/touch.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/game_test.h"

namespace {

class TrackCoinTest : public testing_support::GameTest {};

TEST_F(TrackCoinTest, TheRunnerTakesALineOfCoinsIntoTheWallet) {
  for (const bool on : {true, false}) {
    StopHost();
    StartShippedGame();
    host().prefs().SetInt("IsSoundFxActive", on ? 1 : 0);
    host().prefs().SetInt("IsHapticActive", on ? 1 : 0);
    host().RunSeconds(1);
    std::vector<game::TrackCoin*> coins;
    world().FindComponents(coins);
    ASSERT_GE(coins.size(), 3u);
    // The first line: the coins nearest the start, all in one lane.
    std::sort(coins.begin(), coins.end(), [](auto* a, auto* b) {
      return a->transform().Position().z < b->transform().Position().z;
    });
    const float lane = coins[0]->transform().Position().x;
    const float end = coins[2]->transform().Position().z;
    int line = 0;
    for (const game::TrackCoin* c : coins) line += c->transform().Position().z <= end;
    ASSERT_EQ(line, 3);
    const int value = coins[0]->Value + coins[1]->Value + coins[2]->Value;
    const int before = game::M_Money::TotalMoney();

    game::PlayerController* runner = game::PlayerController::Instance();
    ASSERT_NE(runner, nullptr);
    game::M_Observer::OnGameStart.Raise();
    auto& touch = world().Service<engine::Touch>();
    const float width = static_cast<float>(world().screen().Width());
    touch.FingerDown(0, {width / 2, 400});
    host().Frame();
    touch.FingerMove(0, {width / 2 + (lane - runner->InitialPlayerPosition) / 10.0f * width, 400});
    // Run until the first coin is taken: one screen coin flies, inside the screen.
    for (int frame = 0; frame < 60 * 10 && !coins[0]->Collected(); ++frame) host().Frame();
    ASSERT_TRUE(coins[0]->Collected()) << on;
    std::vector<game::Container_MoneyInfo*> counters;
    world().FindComponents(counters);
    ASSERT_EQ(counters.size(), 1u);
    const auto& children = counters[0]->transform().Children();
    const engine::Object& flying = children.back()->object();
    ASSERT_EQ(flying.Name(), "Coin");
    const engine::Rect screen{{0, 0}, engine::RootCanvasOf(flying)->Size()};
    EXPECT_TRUE(screen.Contains(engine::CanvasRectOf(flying).Center()));
    while (runner->transform().Position().z < end + 1.0f) host().Frame();
    host().RunSeconds(1);

    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(coins[i]->Collected()) << i;
      // Nothing of a taken coin is left on the track, not even its shadow.
      for (const engine::Transform* part : coins[i]->transform().Children())
        EXPECT_FALSE(part->object().ActiveSelf()) << i << " " << part->object().Name();
    }
    EXPECT_EQ(game::M_Money::I()->MoneyCollectedInTheGame, value);
    EXPECT_EQ(game::M_Money::TotalMoney(), before + value);
    // Every flying coin has landed and gone.
    for (const engine::Transform* c : counters[0]->transform().Children())
      EXPECT_NE(c->object().Name(), "Coin");
    int chimes = 0, taps = 0;
    for (const auto& r : world().Service<engine::AudioDevice>().Requests())
      chimes += r.clip == "coin";
    for (const auto& r : world().Service<engine::Haptics>().Requests())
      // Light taps: an evolution on the way gives a medium one.
      taps += r.request == engine::HapticRequest::Kind::Impact &&
              r.value == static_cast<int>(engine::IosImpact::Light);
    EXPECT_EQ(chimes, on ? 3 : 0);
    EXPECT_EQ(taps, on ? 3 : 0);
  }
}

}  // namespace
