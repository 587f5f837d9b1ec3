// Upgrade levels, one per type, raised from the main menu with money or a rewarded video. Keeps
// each level in the store, holds the designer's price and value lists, and carries out a click
// on an upgrade button. Play does not read the values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/flow/manager.h"
#include "platform/content/registry.h"
#include "platform/core/event.h"
#include "platform/core/world_static.h"

namespace game {

enum class UpgradeType : int32_t { Speed = 0, Power = 1, Asdf = 2 };
enum class UpgradeButtonStatus : int32_t {
  UpgradeableWithMoney = 0,
  UpgradeableWithRW = 1,
  NoMoney = 2,
  MaxLevel = 3
};

// The store key of a type's level: its name.
const char* UpgradeKey(UpgradeType type);

// What an upgrade button offers. A player who can pay buys with money; one who cannot pay but
// could watch a video is offered the video for the first upgrade after the menu opened and then
// for every NumberOfUpgradesForRW-th one; otherwise the button shakes for missing money. No price
// left (-1) is the last level. A click pays only in UpgradeableWithMoney, which needs the total to
// cover the price.
UpgradeButtonStatus ChooseUpgradeStatus(int price, int totalMoney, bool rewardedAvailable,
                                        int numberOfUpgradesForRW, int upgradesSinceEnabled);

class Button_UpgradeSystem;

class M_Upgrade : public Manager<M_Upgrade> {
 public:
  static constexpr std::string_view kObjectName = "M_Upgrade";

  static inline engine::WorldStatic<engine::Event<UpgradeType>> OnUpgradeSuccessful;

  std::vector<int> MoneyList_Speed;
  std::vector<int> MoneyList_Power;
  std::vector<int> MoneyList_Asdf;
  std::vector<float> ValueList_Speed;
  std::vector<float> ValueList_Power;
  std::vector<float> ValueList_Asdf;
  engine::Ref<Button_UpgradeSystem> currentButtonUpgradeSystemForRW;

  static void Describe(engine::TypeDescriptor<M_Upgrade>& d);

  int GetLevel(UpgradeType type) const;
  std::string GetLevelText(UpgradeType type) const;
  // The price of the next level, or -1 when none is left.
  int GetTargetMoney(UpgradeType type) const;
  // The value at the current level; 0 past the end of the list.
  float GetValue(UpgradeType type) const;
  void LevelIncrease(UpgradeType type);
  void OnClickUpgradeButton(Button_UpgradeSystem& buttonUpgradeSystem);
  void UpgradeRewardedCallBack(bool _watched);

 protected:
  void OnCreate() override { StoreInstance(); }

 private:
  // The type of the button that asked for the video, in case the button is gone by the answer.
  UpgradeType rewardedType_ = UpgradeType::Speed;
  const std::vector<int>& Prices(UpgradeType type) const;
  const std::vector<float>& Values(UpgradeType type) const;
};

}  // namespace game
