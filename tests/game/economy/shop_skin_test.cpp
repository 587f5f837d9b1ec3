// The shop of the shipped content: runner hats bought with the money total through the tiles,
// worn by every runner stage, kept in the store under keys of their own across a restart.
#include <gtest/gtest.h>

#include "game/economy/button_shop_skin.h"
#include "game/economy/m_money.h"
#include "game/economy/m_skin.h"
#include "tests/game/ui/shipped_game_fixture.h"

namespace {

using game::ScreenIds;

class ShopSkinTest : public ui_test::ShippedGameTest {
 protected:
  engine::Object& Tile(game::UIScreen& shop, int i) {
    return Part(shop, "Panel/Button_ShopSkin" + std::to_string(i));
  }
  bool Shown(game::UIScreen& shop, int i, const char* mark) {
    return Part(shop, "Panel/Button_ShopSkin" + std::to_string(i) + "/" + mark).ActiveSelf();
  }
  // The hat of each runner stage showing: shown, and in which colour.
  std::vector<std::pair<bool, engine::Color>> Hats() {
    std::vector<game::SkinHat*> hats;
    world().FindComponents(hats);
    std::vector<std::pair<bool, engine::Color>> out;
    for (game::SkinHat* h : hats)
      out.emplace_back(h->parts.front()->ActiveSelf(), h->tinted.front()->color);
    return out;
  }
};

TEST_F(ShopSkinTest, HatsAreBoughtWithTheTotalWornByTheRunnerAndKept) {
  game::UIScreen& shop = Fresh(ScreenIds::Shop);
  host().Frame();
  const game::M_Skin& skins = *game::M_Skin::I();
  ASSERT_EQ(skins.Count(), 6);
  // A fresh install wears the bare head; every other tile is for sale.
  EXPECT_TRUE(Shown(shop, 0, "Selected"));
  for (int i = 1; i < 6; ++i) {
    EXPECT_TRUE(Shown(shop, i, "Price")) << i;
    EXPECT_FALSE(Shown(shop, i, "Owned")) << i;
  }
  const auto hats = Hats();
  ASSERT_EQ(hats.size(), 1u);
  for (const auto& [shown, color] : hats) EXPECT_FALSE(shown);

  // Without the money nothing is bought.
  Press(Tile(shop, 1));
  EXPECT_FALSE(skins.Owned(1));
  EXPECT_EQ(game::M_Money::TotalMoney(), 0);
  EXPECT_EQ(host().prefs().GetInt("SkinOwned1", -1), -1);

  game::M_Money::I()->SetTotalMoney(500);
  Press(Tile(shop, 1));
  EXPECT_EQ(game::M_Money::TotalMoney(), 500 - skins.Price(1));
  EXPECT_EQ(host().prefs().GetInt("SkinOwned1", 0), 1);
  EXPECT_EQ(host().prefs().GetInt("SkinSelected", 0), 1);
  EXPECT_TRUE(Shown(shop, 1, "Selected"));
  EXPECT_FALSE(Shown(shop, 1, "Price"));
  EXPECT_TRUE(Shown(shop, 0, "Owned"));
  for (const auto& [shown, color] : Hats()) {
    EXPECT_TRUE(shown);
    EXPECT_EQ(color, skins.ColorOf(1));
  }
  // An owned one is worn again for nothing; the bare head takes the hat off.
  Press(Tile(shop, 0));
  EXPECT_EQ(host().prefs().GetInt("SkinSelected", -1), 0);
  for (const auto& [shown, color] : Hats()) EXPECT_FALSE(shown);
  Press(Tile(shop, 1));
  EXPECT_EQ(game::M_Money::TotalMoney(), 500 - skins.Price(1));
  host().RunFrames(2);

  // After a restart the runner comes back wearing it, whichever stage it reaches.
  StopHost();
  StartShippedGame();
  host().RunFrames(2);
  std::vector<game::SkinHat*> stages;
  world().FindComponents(stages, true);
  ASSERT_EQ(stages.size(), 4u);
  for (game::SkinHat* hat : stages)
    hat->object().transform().Parent()->Parent()->Parent()->object().SetActive(true);
  const auto worn = Hats();
  EXPECT_EQ(worn.size(), 4u);
  for (const auto& [shown, color] : worn) {
    EXPECT_TRUE(shown);
    EXPECT_EQ(color, game::M_Skin::I()->ColorOf(1));
  }
}

}  // namespace
