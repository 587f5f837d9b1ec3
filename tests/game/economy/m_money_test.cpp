// The wallet: the persisted total, the level's collection, and the order of its events.
#include <gtest/gtest.h>

#include <climits>

#include "game/economy/m_money.h"
#include "game/flow/m_observer.h"
#include "tests/support/game_test.h"

namespace {

using game::M_Money;

// Records the wallet's events with the stored total at the moment of each.
struct MoneyProbe {
  // Both handlers append to this one list, so a single comparison checks the order between the two
  // events as well as their amounts.
  std::vector<std::string> seen;
  // Reads the stored total inside the handler, so the entry shows whether the write has happened
  // yet: the old amount after "@" means the event came first.
  void Decrease() { seen.push_back("decrease@" + std::to_string(M_Money::TotalMoney())); }
  void Changed(int total) { seen.push_back("changed:" + std::to_string(total)); }
};

// The host exists before each test body, but the wallet does not, so a test can seed the store
// first and see what creating the wallet does with it.
class MoneyTest : public testing_support::GameTest {
 protected:
  void SetUp() override { MakeHost(); }
  M_Money& MakeWallet() { return world().CreateObject("M_Money").AddComponent<M_Money>(); }
  MoneyProbe probe;
  // The events are static members rather than part of one wallet, so this needs no wallet
  // argument, and the subscriptions stay tied to the probe's address.
  void Listen() {
    M_Money::OnMoneyDecrease.Subscribe<&MoneyProbe::Decrease>(&probe);
    M_Money::TotalMoneyChanged.Subscribe<&MoneyProbe::Changed>(&probe);
  }
};

TEST_F(MoneyTest, AFreshStoreHoldsZeroOnceTheWalletExists) {
  EXPECT_FALSE(host().prefs().HasKey("TotalMoney"));
  MakeWallet();
  EXPECT_TRUE(host().prefs().HasKey("TotalMoney"));
  EXPECT_EQ(M_Money::TotalMoney(), 0);
}

TEST_F(MoneyTest, DecreaseComesBeforeTheWriteAndChangedAfterIt) {
  host().prefs().SetInt("TotalMoney", 100);
  M_Money& wallet = MakeWallet();
  Listen();
  // An equal amount raises only the changed event. A decrease needs a strictly lower amount: 100
  // to 40 gives "decrease@100" and then "changed:40", while 40 to 70 gives "changed:70" alone.
  wallet.SetTotalMoney(100);
  wallet.SetTotalMoney(40);
  wallet.SetTotalMoney(70);
  EXPECT_EQ(probe.seen,
            (std::vector<std::string>{"changed:100", "decrease@100", "changed:40", "changed:70"}));
}

TEST_F(MoneyTest, CollectedMoneyIsCreditedAtOnceAndClearedByTheNextAttempt) {
  // Seeded before the wallet is created, which must keep an existing total: 50 + 100 + 100 gives
  // the 250 below.
  host().prefs().SetInt("TotalMoney", 50);
  M_Money& wallet = MakeWallet();
  wallet.AddMoneyCollectedInTheGame(100);
  wallet.AddMoneyCollectedInTheGame(100);
  EXPECT_EQ(wallet.MoneyCollectedInTheGame, 200);
  EXPECT_EQ(M_Money::TotalMoney(), 250);
  // The end of a run leaves the collection at 200, so it can still be read afterwards.
  // OnGameCreate sets it to 0 without touching the total, which was credited at the time of
  // collecting.
  game::M_Observer::OnGameFail.Raise();
  game::M_Observer::OnGameComplete.Raise();
  EXPECT_EQ(wallet.MoneyCollectedInTheGame, 200);
  game::M_Observer::OnGameCreate.Raise();
  EXPECT_EQ(wallet.MoneyCollectedInTheGame, 0);
  EXPECT_EQ(M_Money::TotalMoney(), 250);
}

// Amounts stop at the ends instead of wrapping: never a debt, never past the 32-bit limit.
TEST_F(MoneyTest, AmountsStopAtNothingAndAtTheLimit) {
  // The collection and the total are limited separately. A loss of 30 leaves the collection at 0
  // but takes the total from 50 to 20. From 0 the same loss changes nothing, so no decrease is
  // raised, yet changed still is. At the top, INT_MAX - 5 plus 100 stops at INT_MAX while the
  // collection counts the full 100.
  const struct {
    int total, added, collectedAfter, totalAfter;
    std::vector<std::string> seen;
  } cases[] = {
      {50, -30, 0, 20, {"decrease@50", "changed:20"}},
      {10, -30, 0, 0, {"decrease@10", "changed:0"}},
      {0, -30, 0, 0, {"changed:0"}},
      {10, INT_MIN, 0, 0, {"decrease@10", "changed:0"}},
      {INT_MAX - 5, 100, 100, INT_MAX, {"changed:2147483647"}},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {"changed:2147483647"}},
  };
  for (const auto& c : cases) {
    // Overwrites what the previous case stored, so each new wallet starts from the total in its
    // own row.
    host().prefs().SetInt("TotalMoney", c.total);
    M_Money& wallet = MakeWallet();
    Listen();
    wallet.AddMoneyCollectedInTheGame(c.added);
    EXPECT_EQ(wallet.MoneyCollectedInTheGame, c.collectedAfter) << c.total << " + " << c.added;
    EXPECT_EQ(M_Money::TotalMoney(), c.totalAfter) << c.total << " + " << c.added;
    EXPECT_EQ(probe.seen, c.seen) << c.total << " + " << c.added;
    // The probe and the static events outlast this pass of the loop, so the subscriptions are
    // taken back before Listen runs for the next case.
    M_Money::OnMoneyDecrease.Unsubscribe<&MoneyProbe::Decrease>(&probe);
    M_Money::TotalMoneyChanged.Unsubscribe<&MoneyProbe::Changed>(&probe);
    probe.seen.clear();
    world().Destroy(wallet.object());
  }
  M_Money& wallet = MakeWallet();
  // The lower limit also holds for a total set directly, not just for amounts added through the
  // collection.
  wallet.SetTotalMoney(-5);
  EXPECT_EQ(M_Money::TotalMoney(), 0);
}

}  // namespace
