// The button for one upgrade type: shows the upgrade's state, forwards clicks to M_Upgrade,
// shakes when the player cannot afford it, and refreshes after every upgrade and whenever
// rewarded-video availability changes.
#pragma once

#include "game/economy/m_upgrade.h"
#include "game/ui/widgets/button_behaviour.h"
#include "platform/math/color.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace game {

class Button_UpgradeSystem : public ButtonBehaviour {
 public:
  UpgradeType CurrentUpgradeType = UpgradeType::Speed;
  UpgradeButtonStatus CurrentUpgradeButtonStatus = UpgradeButtonStatus::MaxLevel;
  int NumberOfUpgradesForRW = 2;
  engine::Ref<engine::Text> upgradeMoneyText;
  engine::Ref<engine::Text> upgradeLevelText;
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Image> RWImage;
  engine::Color upgradeMoneyTextColorDisable{0.6f, 0.6f, 0.6f, 1.0f};
  engine::Color upgradeMoneyTextColor = engine::Color::White();
  engine::Vec3 beginScale{1.0f};
  engine::Vec3 beginLocalEulerAngles{0.0f};
  int currentNumberOfUpgrades = 0;

  static void Describe(engine::TypeDescriptor<Button_UpgradeSystem>& d);

  void CurrentButtonOnClick() override;
  void RefreshUI();
  void OnUpgradeSuccessful(UpgradeType _upgradeType);
  void OnNoMoney(engine::Transform* _buttonTransform);

 protected:
  void OnEnableVirtual() override;
  void OnDisableVirtual() override;
};

}  // namespace game
