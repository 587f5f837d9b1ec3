// Owns the player's money: the persisted total, and the money collected in the current level
// that the level-end multiplier offers to multiply. Every change of the total goes through
// SetTotalMoney, which stores it and announces it.
#pragma once

#include "game/flow/manager.h"
#include "platform/core/event.h"
#include "platform/core/transform.h"
#include "platform/core/world_static.h"

namespace game {

class M_Money : public Manager<M_Money> {
 public:
  static constexpr std::string_view kObjectName = "M_Money";

  static inline engine::WorldStatic<engine::Event<int>> TotalMoneyChanged;
  // The pressed upgrade button's transform, so only that button shakes.
  static inline engine::WorldStatic<engine::Event<engine::Transform*>> OnNoMoney;
  static inline engine::WorldStatic<engine::Event<>> OnMoneyDecrease;

  int MoneyCollectedInTheGame = 0;

  // Read from and written to the store on every access.
  static int TotalMoney();
  static void TotalMoney(int value);

  // Credits the amount to the level's collection and to the total at once.
  void AddMoneyCollectedInTheGame(int _addedMoney);
  void SetTotalMoney(int _totalMoney);
  static void RefreshInvoke();

  void GameCreate() { MoneyCollectedInTheGame = 0; }
  void GameReady() {}
  void GameStart() {}
  void GameFail() {}
  void GameComplete() {}
  void GameRetry() {}
  void GameContinue() {}
  void GameNextLevel() {}

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

// The shake of whatever lacked the money (a counter, an upgrade button, a shop tile): back to
// its resting scale and rotation, then a punch of both at once.
void NoMoneyShake(engine::Transform& t, const engine::Vec3& restScale,
                  const engine::Vec3& restEulerAngles);

}  // namespace game
