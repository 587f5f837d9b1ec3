// Upgrade levels, prices and values, the button's status choice, and a click of each status.
#include <gtest/gtest.h>

#include "game/economy/button_upgrade_system.h"
#include "game/economy/m_money.h"
#include "game/economy/m_upgrade.h"
#include "game/flow/m_config.h"
#include "tests/support/game_test.h"

namespace {

using game::UpgradeButtonStatus;
using game::UpgradeType;
using Status = UpgradeButtonStatus;

// Checks the status choice as a plain function of five inputs, so it needs no host, wallet or
// button.
TEST(UpgradeStatusTest, PayWhenYouCanOfferAVideoEveryFewUpgradesAndShakeOtherwise) {
  struct Case {
    int price, total;
    bool video;
    int every, since;
    Status expected;
  };
  // A price of -1 wins even with 1000 in hand and a video ready. A price equal to the total can be
  // paid, and so can a price of 0 with nothing in hand. One short of the price, an interval of 2
  // offers the video at counts 0 and 2 but not at 1. An interval of 0 still offers it, here at
  // count 3.
  const Case cases[] = {{-1, 1000, true, 2, 0, Status::MaxLevel},
                        {100, 100, false, 2, 0, Status::UpgradeableWithMoney},
                        {100, 99, true, 2, 0, Status::UpgradeableWithRW},
                        {100, 99, true, 2, 1, Status::NoMoney},
                        {100, 99, true, 2, 2, Status::UpgradeableWithRW},
                        {100, 99, false, 2, 0, Status::NoMoney},
                        {100, 0, true, 0, 3, Status::UpgradeableWithRW},
                        {0, 0, false, 2, 0, Status::UpgradeableWithMoney}};
  for (const Case& c : cases)
    EXPECT_EQ(game::ChooseUpgradeStatus(c.price, c.total, c.video, c.every, c.since), c.expected)
        << c.price << " " << c.total << " " << c.video << " " << c.every << " " << c.since;
}

// Sets up the configuration, wallet and upgrade manager that the buttons work with. Buttons are
// left to the tests, because a button picks its status when it becomes active and the money has to
// be in the store by then.
class UpgradeTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    MakeHost();
    world().CreateObject("M_Config").AddComponent<game::M_Config>().IsSystemActive_UpgradeSystem =
        true;
    world().CreateObject("M_Money").AddComponent<game::M_Money>();
    upgrades = &world().CreateObject("M_Upgrade").AddComponent<game::M_Upgrade>();
    // The level is the index into both lists: level 0 costs 100 to leave and is worth 1.0. The
    // closing 400 marks the top level and is not asked for.
    upgrades->MoneyList_Power = {100, 250, 400};
    upgrades->ValueList_Power = {1.0f, 1.5f, 2.0f};
    upgrades->MoneyList_Speed = {5};
  }
  game::Button_UpgradeSystem& MakeButton(UpgradeType type) {
    engine::Object& o = world().CreateObject(game::UpgradeKey(type));
    // Kept inactive while it is put together, so that the button comes to life at SetActive(true)
    // with its type and both labels already in place. The tests read its status right after this
    // method returns, without running a frame.
    o.SetActive(false);
    o.AddComponent<engine::Button>();
    auto& b = o.AddComponent<game::Button_UpgradeSystem>();
    b.CurrentUpgradeType = type;
    b.upgradeMoneyText =
        &world().CreateObject("Price", &o.transform()).AddComponent<engine::Text>();
    b.upgradeLevelText =
        &world().CreateObject("Level", &o.transform()).AddComponent<engine::Text>();
    o.SetActive(true);
    return b;
  }
  game::M_Upgrade* upgrades;
};

TEST_F(UpgradeTest, PricesComeFromEachTypesOwnListAndTheLastEntryIsNeverCharged) {
  EXPECT_EQ(upgrades->GetLevel(UpgradeType::Power), 0);
  EXPECT_EQ(upgrades->GetLevelText(UpgradeType::Power), "Lvl.1");
  EXPECT_FLOAT_EQ(upgrades->GetValue(UpgradeType::Power), 1.0f);
  EXPECT_EQ(upgrades->GetTargetMoney(UpgradeType::Speed), -1);  // a list of one: nothing to buy
  // The prices asked at levels 0, 1 and 2. At level 2 the list still holds 400, but as its last
  // entry it is reported as -1.
  const int prices[] = {100, 250, -1};
  for (int price : prices) {
    EXPECT_EQ(upgrades->GetTargetMoney(UpgradeType::Power), price);
    // Raises the level without looking at price or money, and does not stop at the end of the
    // list: the third call stores 3, although the last index is 2. The label shows the level plus
    // one, hence "Lvl.4".
    upgrades->LevelIncrease(UpgradeType::Power);
  }
  EXPECT_EQ(host().prefs().GetInt("Power", -1), 3);
  EXPECT_EQ(upgrades->GetLevelText(UpgradeType::Power), "Lvl.4");
}

TEST_F(UpgradeTest, BuyingWithMoneyPaysRefreshesEveryButtonAndCountsOnlyItsType) {
  // Written before the buttons are made, so the power button finds 300 against a price of 100 when
  // it picks its first status.
  host().prefs().SetInt("TotalMoney", 300);
  auto& power = MakeButton(UpgradeType::Power);
  auto& speed = MakeButton(UpgradeType::Speed);
  EXPECT_EQ(power.CurrentUpgradeButtonStatus, Status::UpgradeableWithMoney);
  EXPECT_EQ(power.upgradeMoneyText->text, "100");
  EXPECT_EQ(speed.CurrentUpgradeButtonStatus, Status::MaxLevel);
  EXPECT_EQ(speed.upgradeMoneyText->text, "Max...");
  EXPECT_EQ(speed.upgradeLevelText->text, "Max...");
  // Pays 100 of the 300, raises the stored level and rewrites the labels within the call, so no
  // frame is needed before the checks. The count of upgrades is kept per button, which is why the
  // speed button stays at 0.
  power.CurrentButtonOnClick();
  EXPECT_EQ(game::M_Money::TotalMoney(), 200);
  EXPECT_EQ(upgrades->GetLevel(UpgradeType::Power), 1);
  EXPECT_EQ(power.currentNumberOfUpgrades, 1);
  EXPECT_EQ(speed.currentNumberOfUpgrades, 0);
  EXPECT_EQ(power.upgradeMoneyText->text, "250");
  EXPECT_EQ(power.upgradeLevelText->text, "Lvl.2");
  // 200 left, 250 asked, no video: the click shakes this button only.
  EXPECT_EQ(power.CurrentUpgradeButtonStatus, Status::NoMoney);
  power.CurrentButtonOnClick();
  EXPECT_EQ(game::M_Money::TotalMoney(), 200);
  host().RunFrames(4);  // between two of the punch's rest points
  EXPECT_NE(power.transform().LocalScale(), power.beginScale);
  EXPECT_EQ(speed.transform().LocalScale(), speed.beginScale);
  // Long enough for the punch to end. The comparison is exact, so the scale must return to
  // beginScale itself and not just close to it.
  host().RunSeconds(0.5);
  EXPECT_EQ(power.transform().LocalScale(), power.beginScale);
}

TEST_F(UpgradeTest, AWatchedVideoUpgradesForFreeAndACancelledOneChangesNothing) {
  // Names the button the reward callback acts for. It is set by hand because this test calls the
  // callback directly, without a click or a video.
  upgrades->currentButtonUpgradeSystemForRW = &MakeButton(UpgradeType::Power);
  // Less than the price of 100, so the level gained below cannot have been bought; the total must
  // still be 50 at the end.
  host().prefs().SetInt("TotalMoney", 50);
  upgrades->UpgradeRewardedCallBack(false);
  EXPECT_EQ(upgrades->GetLevel(UpgradeType::Power), 0);
  upgrades->UpgradeRewardedCallBack(true);
  EXPECT_EQ(upgrades->GetLevel(UpgradeType::Power), 1);
  EXPECT_EQ(game::M_Money::TotalMoney(), 50);
}

}  // namespace
