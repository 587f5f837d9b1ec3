// The level-end walk on the shipped content: the multiplier's arrow bands and its claim along
// its timeline, and the unlock screen's fill, captions and buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "game/economy/level_end_multiply_collected_money_screen.h"
#include "game/economy/level_end_unlock_screen.h"
#include "game/economy/m_money.h"
#include "game/flow/m_data.h"
#include "game/flow/m_level.h"
#include "game/flow/m_observer.h"
#include "game/flow/unlock_system_data.h"
#include "game/game_types.h"
#include "game/services/m_ads.h"
#include "game/ui/navigation/ui_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/content/content_library.h"
#include "platform/content/engine_types.h"
#include "tests/support/game_test.h"

namespace {

using game::ScreenIds;

TEST(MultiplierBandsTest, EdgesBelongToTheBandNearerTheCentreOnTheRight) {
  const std::pair<float, int> cases[] = {{250, 3},     {-250, 2}, {50, 5},   {-50, 4}, {350, 2},
                                         {-350, 0},    {351, 0},  {0, 5},    {149, 4}, {-151, 3},
                                         {-349.9f, 2}, {300, 2},  {-300, 2}, {200, 3}, {100, 4}};
  for (const auto& [x, multiplier] : cases) EXPECT_EQ(game::MultiplierAt(x), multiplier) << x;
}

// Exact for any 32-bit amounts (a float holds whole numbers only up to 2^24), never past an end.
TEST(CountUpTest, EveryStepIsExactAndBetweenTheEnds) {
  const struct {
    int from, to;
    float t;
    int value;
  } cases[] = {{40, 200, 0.0f, 40},
               {40, 200, 0.5f, 120},
               {40, 200, 1.0f, 200},
               {16777217, 16777219, 0.0f, 16777217},
               {16777217, 16777219, 0.5f, 16777218},
               {16777217, 16777219, 1.0f, 16777219},
               {0, INT_MAX, 1.0f, INT_MAX},
               {INT_MAX - 1, INT_MAX, 1.0f, INT_MAX},
               {100, 50, 0.5f, 75},
               {40, 200, 1.2f, 200},
               {40, 200, -0.1f, 40}};
  for (const auto& c : cases)
    EXPECT_EQ(game::CountUpValue(c.from, c.to, c.t), c.value)
        << c.from << ".." << c.to << " " << c.t;
}

class LevelEndTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    StartShippedGame();
    host().RunSeconds(5.5);  // a rewarded video is available from 5 s on
  }
  game::UIManager& Ui() { return *game::UIManager::I(); }
  std::string Top() { return Ui().GetTopScreen() ? Ui().GetTopScreen()->id().ToString() : ""; }
  engine::Object& Named(const char* name) { return *world().Find(name); }
  void Press(const char* name) { Named(name).GetComponent<engine::Button>()->onClick.Invoke(); }
};

TEST_F(LevelEndTest, NothingCollectedPassesTheMultiplierOver) {
  game::M_Observer::OnGameComplete.Raise();
  EXPECT_EQ(Top(), "LevelEndUnlock");
}

TEST_F(LevelEndTest, AClaimAtFiveTimesFollowsItsTimeline) {
  host().prefs().SetInt("TotalMoney", 500);
  game::M_Money::I()->AddMoneyCollectedInTheGame(40);
  game::M_Observer::OnGameComplete.Raise();
  ASSERT_EQ(Top(), "LevelEndMultiplyCollectedMoney");
  auto* screen = Ui().GetScreen<game::LevelEndMultiplyCollectedMoneyScreen>(
      ScreenIds::LevelEndMultiplyCollectedMoney);
  host().Frame();
  // Hold the arrow in the middle band.
  screen->arrowAnimator->Enabled(false);
  screen->arrowAnimator->GetComponent<engine::RectTransform>()->anchoredPosition.x = 0;
  host().Frame();
  EXPECT_EQ(screen->ClaimMultiplier(), 5);
  EXPECT_EQ(screen->ClaimText->text, "Claim 5x");
  Press("Button_LevelEndMultiplyCollectedMoney_Claim");
  ASSERT_TRUE(game::M_Ads::I()->Showing());
  game::M_Ads::OnRewardedReturn.Raise(true);
  EXPECT_FALSE(screen->buttonContainer->ActiveSelf());
  host().RunSeconds(0.8);
  EXPECT_EQ(screen->MoneyCollectedInTheGameInfoText->text, "200");
  EXPECT_GT(screen->CoinCount(), 10u);
  EXPECT_LE(screen->CoinCount(), 49u);  // at most one a frame
  EXPECT_EQ(game::M_Money::TotalMoney(), 540);
  host().RunSeconds(0.4);  // 1.2 s: the total has not started yet
  EXPECT_EQ(game::M_Money::TotalMoney(), 540);
  host().RunSeconds(1.65);  // 2.85 s
  EXPECT_EQ(game::M_Money::TotalMoney(), 700);
  std::vector<engine::Object*> coins;
  for (const auto& o : world().Objects())
    if (o->Name() == "Coin" && o->transform().Parent() &&
        o->transform().Parent()->object().Name() == "CoinTarget")
      coins.push_back(o.get());
  EXPECT_TRUE(coins.empty());  // every coin destroyed on its return
  EXPECT_EQ(Top(), "LevelEndMultiplyCollectedMoney");
  host().RunSeconds(0.5);  // 3.35 s: the punch is over and the walk moved on
  EXPECT_EQ(Top(), "LevelEndUnlock");
}

// The caption shows the arrow's band in the frame of the push; the claim pays the band the
// caption showed at the press, whatever the arrow does before the video's answer; the total
// counts up exactly, a step at a time, above 2^24.
TEST_F(LevelEndTest, TheClaimPaysTheBandShownAtThePressExactly) {
  game::M_Money::I()->AddMoneyCollectedInTheGame(3);
  host().prefs().SetInt("TotalMoney", 16777217);
  game::M_Observer::OnGameComplete.Raise();
  auto* screen = Ui().GetScreen<game::LevelEndMultiplyCollectedMoneyScreen>(
      ScreenIds::LevelEndMultiplyCollectedMoney);
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->ClaimText.Get(), nullptr);
  auto* arrow = screen->arrowAnimator->GetComponent<engine::RectTransform>();
  EXPECT_EQ(screen->ClaimText->text,
            "Claim " + std::to_string(game::MultiplierAt(arrow->anchoredPosition.x)) + "x");
  screen->arrowAnimator->Enabled(false);
  arrow->anchoredPosition.x = 300;  // the 2x band
  host().Frame();
  EXPECT_EQ(screen->ClaimText->text, "Claim 2x");
  Press("Button_LevelEndMultiplyCollectedMoney_Claim");
  arrow->anchoredPosition.x = 0;  // the 5x band, a frame after the press
  host().Frame();
  std::vector<int> totals;
  struct Recorder {
    std::vector<int>* totals;
    void Changed(int total) { totals->push_back(total); }
  } recorder{&totals};
  game::M_Money::TotalMoneyChanged.Subscribe<&Recorder::Changed>(&recorder);
  game::M_Ads::OnRewardedReturn.Raise(true);
  host().RunSeconds(3.0);
  game::M_Money::TotalMoneyChanged.Unsubscribe<&Recorder::Changed>(&recorder);
  EXPECT_EQ(screen->MoneyCollectedInTheGameInfoText->text, "6");
  ASSERT_FALSE(totals.empty());
  EXPECT_EQ(totals.back(), 16777220);  // 3 more, at 2x
  EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
  EXPECT_GE(totals.front(), 16777217);
}

// The shipped arrow starts in the 5x band, which the push shows at once; outside the scale the
// multiplier stays the one shown last.
TEST_F(LevelEndTest, AClaimWithTheArrowOutsideTheScalePaysTheBandShownLast) {
  host().prefs().SetInt("TotalMoney", 500);
  game::M_Money::I()->AddMoneyCollectedInTheGame(40);
  game::M_Observer::OnGameComplete.Raise();
  auto* screen = Ui().GetScreen<game::LevelEndMultiplyCollectedMoneyScreen>(
      ScreenIds::LevelEndMultiplyCollectedMoney);
  screen->arrowAnimator->Enabled(false);
  screen->arrowAnimator->GetComponent<engine::RectTransform>()->anchoredPosition.x = 400;
  host().Frame();
  EXPECT_EQ(screen->ClaimText->text, "Claim 5x");
  screen->ClaimRewardedVideoWatched();
  host().RunSeconds(1);
  EXPECT_EQ(screen->MoneyCollectedInTheGameInfoText->text, "200");
  host().RunSeconds(2.5);  // the screen is gone once the walk moves on
  EXPECT_EQ(game::M_Money::TotalMoney(), 700);
  EXPECT_EQ(Top(), "LevelEndUnlock");
}

struct UnlockRow {
  int level;
  const char* caption;
  bool unlocked;
  bool offered;  // fill faster and no thanks, with a video available
};

TEST_F(LevelEndTest, TheUnlockFillsOneStepPerLevelThroughTheItems) {
  auto* data = game::M_Data::I()->UnlockSystemData.Get();
  data->UnlockAssets = {{3, "crown_outline", "crown"}, {5, "star_outline", "star"}};
  const UnlockRow rows[] = {
      {1, "33% completed!", false, true},   {2, "66% completed!", false, false},
      {3, "100% completed!", true, false},  {4, "20% completed!", false, true},
      {8, "100% completed!", true, false},  {9, "33% completed!", false, true},
      {12, "100% completed!", true, false}, {15, "100% completed!", true, false}};
  for (const UnlockRow& row : rows) {
    host().prefs().SetInt("LevelNumber", row.level);
    Ui().AllScreensPop();
    Ui().QueuePush(ScreenIds::LevelEndUnlock);
    auto* screen = Ui().GetScreen<game::LevelEndUnlockScreen>(ScreenIds::LevelEndUnlock);
    EXPECT_FALSE(screen->Button_LevelEndUnlock_NextLevel->ActiveSelf());  // hidden while it fills
    host().RunSeconds(2.0);
    EXPECT_EQ(screen->PercentText->text, row.caption) << row.level;
    EXPECT_EQ(screen->GodLight->ActiveSelf(), row.unlocked) << row.level;
    EXPECT_EQ(screen->Button_LevelEndUnlock_FillFaster->ActiveSelf(), row.offered) << row.level;
    EXPECT_EQ(screen->Button_LevelEndUnlock_NoThanks->ActiveSelf(), row.offered) << row.level;
    EXPECT_EQ(screen->Button_LevelEndUnlock_NextLevel->ActiveSelf(), !row.offered) << row.level;
  }
}

TEST_F(LevelEndTest, FillFasterAdvancesTheLevelAndFillsTheNextStep) {
  game::M_Data::I()->UnlockSystemData->UnlockAssets = {{3, "a", "b"}, {5, "c", "d"}};
  host().prefs().SetInt("LevelNumber", 4);
  Ui().QueuePush(ScreenIds::LevelEndUnlock);
  host().RunSeconds(1.0);
  Press("Button_LevelEndUnlock_FillFaster");
  game::M_Ads::OnRewardedReturn.Raise(true);
  EXPECT_EQ(game::M_Level::LevelNumber(), 5);
  host().RunSeconds(1.0);
  auto* screen = Ui().GetScreen<game::LevelEndUnlockScreen>(ScreenIds::LevelEndUnlock);
  EXPECT_EQ(screen->PercentText->text, "40% completed!");
  EXPECT_NEAR(screen->UnlockImageColourful->fillAmount, 0.4f, 1e-5f);
  // The video is reloading now: only the next-level button.
  EXPECT_TRUE(screen->Button_LevelEndUnlock_NextLevel->ActiveSelf());
}

TEST_F(LevelEndTest, LongItemsUnlockFromNinetyFivePercentAndStillOfferTheVideo) {
  game::M_Data::I()->UnlockSystemData->UnlockAssets = {{20, "a", "b"}, {40, "c", "d"}};
  const UnlockRow rows[] = {{18, "90% completed!", false, true},
                            {19, "95% completed!", true, false},
                            {20, "100% completed!", true, false},
                            {58, "95% completed!", true, true},
                            {59, "97% completed!", true, false}};
  for (const UnlockRow& row : rows) {
    host().prefs().SetInt("LevelNumber", row.level);
    Ui().AllScreensPop();
    Ui().QueuePush(ScreenIds::LevelEndUnlock);
    auto* screen = Ui().GetScreen<game::LevelEndUnlockScreen>(ScreenIds::LevelEndUnlock);
    host().RunSeconds(2.0);
    EXPECT_EQ(screen->PercentText->text, row.caption) << row.level;
    EXPECT_EQ(screen->GodLight->ActiveSelf(), row.unlocked) << row.level;
    EXPECT_EQ(screen->Button_LevelEndUnlock_FillFaster->ActiveSelf(), row.offered) << row.level;
  }
}

}  // namespace
