// The haptics switch and the requests each feedback sends to the two plugins.
#include <gtest/gtest.h>

#include "game/services/m_haptic.h"
#include "platform/devices/haptics.h"
#include "tests/support/game_test.h"

namespace {

using game::M_Haptic;

class HapticTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    MakeHost();
    haptic = &world().CreateObject("M_Haptic").AddComponent<M_Haptic>();
  }
  // Returns the whole log since the host was made, in sending order, so comparing it also checks
  // the order across both plugins.
  std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (const auto& r : world().Service<engine::Haptics>().Requests())
      out.push_back(engine::Haptics::ToJson(r).dump());
    return out;
  }
  M_Haptic* haptic;
};

TEST_F(HapticTest, OffUntilTheSwitchHoldsExactlyOne) {
  haptic->ButtonClick();
  EXPECT_TRUE(Requests().empty());
  EXPECT_FALSE(host().prefs().HasKey("IsHapticActive"));
  // A nonzero value other than 1 still counts as off, so the first toggle takes 2 to 1 rather than
  // switching off.
  host().prefs().SetInt("IsHapticActive", 2);
  EXPECT_FALSE(M_Haptic::IsHapticActive());
  haptic->HapticToogle();
  EXPECT_EQ(host().prefs().GetInt("IsHapticActive", -1), 1);
  // Two more toggles go off and on again, ending back at 1.
  haptic->HapticToogle();
  haptic->HapticToogle();
  EXPECT_EQ(host().prefs().GetInt("IsHapticActive", -1), 1);
  EXPECT_TRUE(M_Haptic::IsHapticActive());
}

// Three feedbacks give six requests, a pair each. The first two share the same ios notification
// and differ only in vibration length, 100 ms against 50, while the light impact uses the impact
// request with 25 ms. Swapping the halves of a pair would fail the comparison.
TEST_F(HapticTest, EachFeedbackSendsIosFirstThenTheVibration) {
  M_Haptic::IsHapticActive(true);
  haptic->ButtonClick();
  haptic->ConfetiHit();
  haptic->ImpactFeedbackLight();
  EXPECT_EQ(Requests(), (std::vector<std::string>{
                            R"({"plugin":"ios","request":"notification","value":0})",
                            R"({"plugin":"android","ms":100,"amplitude":-1,"cancel":false})",
                            R"({"plugin":"ios","request":"notification","value":0})",
                            R"({"plugin":"android","ms":50,"amplitude":-1,"cancel":false})",
                            R"({"plugin":"ios","request":"impact","value":0})",
                            R"({"plugin":"android","ms":25,"amplitude":-1,"cancel":false})"}));
}

}  // namespace
