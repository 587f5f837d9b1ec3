/*
 * Sells and selects skins, with the store as the only record of both. Buy checks, marks the skin
 * as owned, pays through M_Money and hands over to Select, which stores the choice and raises
 * SkinChanged. Reads go through Owned, so a stored choice that is not owned counts as skin 0.
 */
#include "game/economy/m_skin.h"

#include "game/economy/m_money.h"
#include "game/flow/store.h"

namespace game {

namespace {
std::string OwnedKey(int skin) {
  return "SkinOwned" + std::to_string(skin);
}
constexpr std::string_view kSelectedKey = "SkinSelected";
}  // namespace

void M_Skin::Describe(engine::TypeDescriptor<M_Skin>& d) {
  d.Field("Names", &M_Skin::Names)
      .Field("Prices", &M_Skin::Prices)
      .Field("Colors", &M_Skin::Colors)
      .Validate([](const M_Skin& s, engine::ReadContext& ctx) {
        if (s.Names.empty()) ctx.Fault("Names needs at least one skin");
        if (s.Prices.size() != s.Names.size() || s.Colors.size() != s.Names.size())
          ctx.Fault("Names, Prices and Colors need one entry per skin");
        // Buy subtracts the price, so a negative one would add money.
        for (const int price : s.Prices)
          if (price < 0) ctx.Fault("every price must be 0 or more");
      });
}

bool M_Skin::Owned(int skin) const {
  return skin == 0 || (Known(skin) && StoredSwitchOn(OwnedKey(skin)));
}

int M_Skin::Selected() const {
  const int skin = Store().GetInt(kSelectedKey, 0);
  return Owned(skin) ? skin : 0;
}

int M_Skin::Price(int skin) const {
  return Known(skin) && static_cast<size_t>(skin) < Prices.size()
             ? Prices[static_cast<size_t>(skin)]
             : 0;
}

engine::Color M_Skin::ColorOf(int skin) const {
  return Known(skin) && static_cast<size_t>(skin) < Colors.size()
             ? Colors[static_cast<size_t>(skin)]
             : engine::Color::White();
}

bool M_Skin::Buy(int skin) {
  if (!Known(skin) || Owned(skin)) return false;
  const int total = M_Money::TotalMoney();
  const int price = Price(skin);
  M_Money* wallet = M_Money::I();
  // A total equal to the price is enough: 300 buys a skin priced 300 and leaves 0.
  if (!wallet || total < price) return false;
  // Ownership must be stored before Select, which refuses a skin that is not owned.
  Store().SetInt(OwnedKey(skin), 1);
  wallet->SetTotalMoney(total - price);
  return Select(skin);
}

bool M_Skin::Select(int skin) {
  if (!Owned(skin)) return false;
  Store().SetInt(kSelectedKey, skin);
  // Raised after the write, so a listener that asks Selected gets the new skin.
  SkinChanged.Raise(skin);
  return true;
}

}  // namespace game
