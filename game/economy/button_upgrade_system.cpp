/*
 * Boils the price, the total and the rewarded-video state down to one status and paints the button
 * from it. RefreshUI works everything out afresh on each call, so it can be run from any event.
 * Successful upgrades of this button's type are counted from the last enable, and that count goes
 * into the choice of status along with NumberOfUpgradesForRW.
 */
#include "game/economy/button_upgrade_system.h"

#include "game/economy/m_money.h"
#include "game/flow/m_config.h"
#include "game/services/m_ads.h"

namespace game {

void Button_UpgradeSystem::Describe(engine::TypeDescriptor<Button_UpgradeSystem>& d) {
  using B = Button_UpgradeSystem;
  ButtonBehaviour::Describe(d);
  d.Field("CurrentUpgradeType", &B::CurrentUpgradeType)
      .Field("NumberOfUpgradesForRW", &B::NumberOfUpgradesForRW)
      .Field("upgradeMoneyText", &B::upgradeMoneyText)
      .Field("upgradeLevelText", &B::upgradeLevelText)
      .Field("slider", &B::slider)
      .Field("RWImage", &B::RWImage)
      .Field("upgradeMoneyTextColorDisable", &B::upgradeMoneyTextColorDisable)
      .Field("upgradeMoneyTextColor", &B::upgradeMoneyTextColor);
}

void Button_UpgradeSystem::CurrentButtonOnClick() {
  ButtonBehaviour::CurrentButtonOnClick();
  if (M_Upgrade* upgrades = M_Upgrade::I()) upgrades->OnClickUpgradeButton(*this);
}

void Button_UpgradeSystem::OnEnableVirtual() {
  // Must be reset before RefreshUI, which reads it to choose the status.
  currentNumberOfUpgrades = 0;
  beginScale = transform().LocalScale();
  beginLocalEulerAngles = transform().LocalEulerAngles();
  RefreshUI();
  M_Upgrade::OnUpgradeSuccessful.Subscribe<&Button_UpgradeSystem::OnUpgradeSuccessful>(this);
  M_Money::OnNoMoney.Subscribe<&Button_UpgradeSystem::OnNoMoney>(this);
  M_Ads::OnRewardedAvaileableChanged.Subscribe<&Button_UpgradeSystem::RefreshUI>(this);
}

void Button_UpgradeSystem::OnDisableVirtual() {
  M_Upgrade::OnUpgradeSuccessful.Unsubscribe<&Button_UpgradeSystem::OnUpgradeSuccessful>(this);
  M_Money::OnNoMoney.Unsubscribe<&Button_UpgradeSystem::OnNoMoney>(this);
  M_Ads::OnRewardedAvaileableChanged.Unsubscribe<&Button_UpgradeSystem::RefreshUI>(this);
}

void Button_UpgradeSystem::RefreshUI() {
  const M_Config* config = M_Config::I();
  const M_Upgrade* upgrades = M_Upgrade::I();
  const bool on = config && config->IsSystemActive_UpgradeSystem && upgrades;
  // With no config, the system switched off or no M_Upgrade, -1 is passed on in place of a price,
  // and ChooseUpgradeStatus decides what to show.
  const int price = on ? upgrades->GetTargetMoney(CurrentUpgradeType) : -1;
  const M_Ads* ads = M_Ads::I();
  const int total = M_Money::TotalMoney();
  CurrentUpgradeButtonStatus = ChooseUpgradeStatus(price, total, ads && ads->IsRewardedAvailable,
                                                   NumberOfUpgradesForRW, currentNumberOfUpgrades);

  engine::Text* money = upgradeMoneyText.Get();
  engine::Text* level = upgradeLevelText.Get();
  auto showRW = [this](bool shown) {
    if (RWImage) RWImage->object().SetActive(shown);
  };
  if (money) money->object().SetActive(true);
  switch (CurrentUpgradeButtonStatus) {
    // Returns instead of breaking, because the level text set here would otherwise be overwritten
    // by GetLevelText after the switch.
    case UpgradeButtonStatus::MaxLevel:
      if (money) {
        money->text = "Max...";
        money->color = upgradeMoneyTextColor;
      }
      if (level) level->text = "Max...";
      showRW(false);
      if (slider) slider->SetValueWithoutNotify(slider->maxValue);
      return;
    case UpgradeButtonStatus::UpgradeableWithMoney:
    // Both cases show the price and differ only in its colour. With a total of 50 and a price of
    // 200 the slider stands at 0.25; a price of 0 leaves it alone, which avoids a division by
    // zero.
    case UpgradeButtonStatus::NoMoney: {
      const bool affordable =
          CurrentUpgradeButtonStatus == UpgradeButtonStatus::UpgradeableWithMoney;
      if (money) {
        money->text = std::to_string(price);
        money->color = affordable ? upgradeMoneyTextColor : upgradeMoneyTextColorDisable;
      }
      showRW(false);
      // How far the total goes towards the price.
      if (slider && price > 0)
        slider->SetValueWithoutNotify(static_cast<float>(total) / static_cast<float>(price));
      break;
    }
    // The slider is not touched here and keeps the value it last had.
    case UpgradeButtonStatus::UpgradeableWithRW:
      if (money) {
        money->text = "Free";
        money->color = upgradeMoneyTextColor;
      }
      showRW(true);
      break;
  }
  if (level && upgrades) level->text = upgrades->GetLevelText(CurrentUpgradeType);
}

// The count goes up before the refresh so that the new status takes it into account. Upgrades of
// other types refresh too, since all buttons are priced against the same total.
void Button_UpgradeSystem::OnUpgradeSuccessful(UpgradeType _upgradeType) {
  if (_upgradeType == CurrentUpgradeType) ++currentNumberOfUpgrades;
  RefreshUI();
}

void Button_UpgradeSystem::OnNoMoney(engine::Transform* _buttonTransform) {
  // The event reaches every enabled button; only the one whose transform was sent shakes.
  if (_buttonTransform == &transform())
    NoMoneyShake(transform(), beginScale, beginLocalEulerAngles);
}

}  // namespace game
