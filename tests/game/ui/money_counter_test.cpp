// The money counter on the shipped start screen: the total as a plain number, the swell on a
// decrease and the shake on missing money, both always back to where they began.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/economy/m_money.h"
#include "platform/tween/tween.h"
#include "platform/ui/text.h"
#include "tests/game/ui/shipped_game_fixture.h"

namespace {

using game::M_Money;
using game::ScreenIds;

class MoneyCounterTest : public ui_test::ShippedGameTest {
 protected:
  void SetUp() override {
    ShippedGameTest::SetUp();
    config().IsSystemActive_MoneyInfo = true;
    counter = &Part(Fresh(ScreenIds::MainMenu), "Container_MoneyInfo");
    start = counter->transform().LocalScale().x;
  }
  std::string Shown(const engine::Object& c) {
    return c.transform().Find("MoneyText")->object().GetComponent<engine::Text>()->text;
  }
  float Scale() const { return counter->transform().LocalScale().x; }
  // Runs frames until the counter's tweens are over; the largest scale it reached.
  float RunOut() {
    float largest = Scale();
    for (int i = 0; i < 120; ++i) {
      host().Frame();
      largest = std::max(largest, Scale());
    }
    return largest;
  }
  engine::Object* counter = nullptr;
  float start = 1.0f;
};

TEST_F(MoneyCounterTest, TheTotalIsShownAsAPlainNumber) {
  EXPECT_EQ(Shown(*counter), "0");
  M_Money::I()->SetTotalMoney(1234567);
  EXPECT_EQ(Shown(*counter), "1234567");
  // The wallet never sets a debt; a store edited by hand may still hold one.
  host().prefs().SetInt("TotalMoney", -5);
  M_Money::RefreshInvoke();
  EXPECT_EQ(Shown(*counter), "-5");
  // A second counter shown meanwhile reads the total at once; both follow every change.
  ui().QueuePush(ScreenIds::Game);
  engine::Object& second = Part(*ui().GetTopScreen(), "Container_MoneyInfo");
  EXPECT_EQ(Shown(second), "-5");
  M_Money::I()->SetTotalMoney(0);
  EXPECT_EQ(Shown(*counter), "0");
  EXPECT_EQ(Shown(second), "0");
}

TEST_F(MoneyCounterTest, TwoQuickDecreasesRestartTheSwellAndNeverGrowPastAQuarter) {
  M_Money::I()->SetTotalMoney(500);
  M_Money::I()->SetTotalMoney(400);
  float largest = Scale();
  for (int i = 0; i < 6; ++i) {
    host().Frame();
    largest = std::max(largest, Scale());
  }
  ASSERT_GT(Scale(), start * 1.05f);
  M_Money::I()->SetTotalMoney(300);
  EXPECT_EQ(Scale(), start);
  largest = std::max(largest, RunOut());
  EXPECT_LE(largest, start * 1.25f + 1e-5f);
  EXPECT_GE(largest, start * 1.2f);
  EXPECT_EQ(Scale(), start);
}

TEST_F(MoneyCounterTest, AShakeCutsTheSwellAndSnapsBackFirst) {
  const engine::Vec3 angles = counter->transform().LocalEulerAngles();
  M_Money::I()->SetTotalMoney(10);
  M_Money::I()->SetTotalMoney(5);
  for (int i = 0; i < 6; ++i) host().Frame();
  ASSERT_GT(Scale(), start * 1.05f);
  M_Money::OnNoMoney.Raise(nullptr);
  EXPECT_EQ(Scale(), start);
  // The shake is small: the swell does not come back.
  EXPECT_LE(RunOut(), start * 1.06f);
  EXPECT_EQ(Scale(), start);
  const engine::Vec3 after = counter->transform().LocalEulerAngles();
  EXPECT_NEAR(after.x, angles.x, 1e-3f);
  EXPECT_NEAR(after.z, angles.z, 1e-3f);
}

TEST_F(MoneyCounterTest, AHiddenCounterNoLongerListens) {
  counter->SetActive(false);
  M_Money::I()->SetTotalMoney(42);
  M_Money::I()->SetTotalMoney(41);
  EXPECT_EQ(Shown(*counter), "0");
  EXPECT_EQ(engine::Tweens::Kill(counter->transform()), 0);
  counter->SetActive(true);
  EXPECT_EQ(Shown(*counter), "41");
}

}  // namespace
