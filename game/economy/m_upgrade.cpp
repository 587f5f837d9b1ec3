/*
 * Turns a click on an upgrade button into a higher stored level. OnClickUpgradeButton acts on the
 * status the button carries: it pays and raises the level at once, starts a video whose answer
 * arrives in UpgradeRewardedCallBack, or reports missing money. Both successful paths end in
 * LevelIncrease and OnUpgradeSuccessful. Prices, values and the level text are all looked up from
 * the stored level, which counts from 0.
 */
#include "game/economy/m_upgrade.h"

#include "game/economy/button_upgrade_system.h"
#include "game/economy/m_money.h"
#include "game/flow/store.h"
#include "game/services/m_ads.h"

namespace game {

// These strings are the keys saved levels live under; changing one would make its level read as 0
// again.
const char* UpgradeKey(UpgradeType type) {
  switch (type) {
    case UpgradeType::Speed:
      return "Speed";
    case UpgradeType::Power:
      return "Power";
    case UpgradeType::Asdf:
      return "Asdf";
  }
  return "Speed";
}

UpgradeButtonStatus ChooseUpgradeStatus(int price, int totalMoney, bool rewardedAvailable,
                                        int numberOfUpgradesForRW, int upgradesSinceEnabled) {
  if (price < 0) return UpgradeButtonStatus::MaxLevel;
  if (totalMoney >= price) return UpgradeButtonStatus::UpgradeableWithMoney;
  // A setting of 0 or less counts as 1, which keeps the remainder below from dividing by zero.
  // With 3, the video is offered after 0, 3 and 6 upgrades, and the counts between give NoMoney.
  const int every = numberOfUpgradesForRW > 0 ? numberOfUpgradesForRW : 1;
  if (rewardedAvailable && upgradesSinceEnabled % every == 0)
    return UpgradeButtonStatus::UpgradeableWithRW;
  return UpgradeButtonStatus::NoMoney;
}

void M_Upgrade::Describe(engine::TypeDescriptor<M_Upgrade>& d) {
  d.Field("MoneyList_Speed", &M_Upgrade::MoneyList_Speed)
      .Field("MoneyList_Power", &M_Upgrade::MoneyList_Power)
      .Field("MoneyList_Asdf", &M_Upgrade::MoneyList_Asdf)
      .Field("ValueList_Speed", &M_Upgrade::ValueList_Speed)
      .Field("ValueList_Power", &M_Upgrade::ValueList_Power)
      .Field("ValueList_Asdf", &M_Upgrade::ValueList_Asdf);
}

const std::vector<int>& M_Upgrade::Prices(UpgradeType type) const {
  return type == UpgradeType::Speed   ? MoneyList_Speed
         : type == UpgradeType::Power ? MoneyList_Power
                                      : MoneyList_Asdf;
}

const std::vector<float>& M_Upgrade::Values(UpgradeType type) const {
  return type == UpgradeType::Speed   ? ValueList_Speed
         : type == UpgradeType::Power ? ValueList_Power
                                      : ValueList_Asdf;
}

int M_Upgrade::GetLevel(UpgradeType type) const {
  return Store().GetInt(UpgradeKey(type), 0);
}

std::string M_Upgrade::GetLevelText(UpgradeType type) const {
  // The stored level 0 is shown as "Lvl.1".
  return "Lvl." + std::to_string(GetLevel(type) + 1);
}

int M_Upgrade::GetTargetMoney(UpgradeType type) const {
  const auto& prices = Prices(type);
  const int level = GetLevel(type);
  // The last entry is not charged: with prices 100, 200 and 300, level 0 costs 100, level 1 costs
  // 200, and level 2 gets -1 as the final level.
  if (level >= 0 && static_cast<size_t>(level) + 1 < prices.size())
    return prices[static_cast<size_t>(level)];
  return -1;
}

float M_Upgrade::GetValue(UpgradeType type) const {
  const auto& values = Values(type);
  const int level = GetLevel(type);
  // A list shorter than the levels reached is the designer's slip; read it as no value.
  return level >= 0 && static_cast<size_t>(level) < values.size()
             ? values[static_cast<size_t>(level)]
             : 0.0f;
}

void M_Upgrade::LevelIncrease(UpgradeType type) {
  Store().SetInt(UpgradeKey(type), GetLevel(type) + 1);
}

void M_Upgrade::OnClickUpgradeButton(Button_UpgradeSystem& button) {
  const int total = M_Money::TotalMoney();
  const UpgradeType type = button.CurrentUpgradeType;
  switch (button.CurrentUpgradeButtonStatus) {
    case UpgradeButtonStatus::UpgradeableWithMoney: {
      // The price has to be read before LevelIncrease, because it depends on the stored level: in
      // a list of 100, 200 and 300, level 1 pays 200, but after the raise the lookup would give
      // -1.
      const int price = GetTargetMoney(type);
      LevelIncrease(type);
      if (M_Money* money = M_Money::I()) money->SetTotalMoney(total - price);
      OnUpgradeSuccessful.Raise(type);
      break;
    }
    case UpgradeButtonStatus::UpgradeableWithRW:
      // Button and type are noted before the video is requested, so they are in place whenever the
      // answer comes.
      currentButtonUpgradeSystemForRW = &button;
      rewardedType_ = type;
      if (M_Ads* ads = M_Ads::I())
        ads->ShowRewardedVideo([this](bool watched) { UpgradeRewardedCallBack(watched); });
      break;
    case UpgradeButtonStatus::NoMoney:
      M_Money::OnNoMoney.Raise(&button.transform());
      break;
    case UpgradeButtonStatus::MaxLevel:
      break;
  }
}

void M_Upgrade::UpgradeRewardedCallBack(bool _watched) {
  // A video that was not watched changes nothing; a watched one raises the level without touching
  // the money.
  if (!_watched) return;
  const Button_UpgradeSystem* button = currentButtonUpgradeSystemForRW.Get();
  const UpgradeType type = button ? button->CurrentUpgradeType : rewardedType_;
  LevelIncrease(type);
  OnUpgradeSuccessful.Raise(type);
}

}  // namespace game
