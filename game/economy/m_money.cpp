/*
 * Keeps the money total in the store and tells listeners about changes. AddMoneyCollectedInTheGame
 * feeds SetTotalMoney, which floors the amount, writes it and ends in RefreshInvoke. The
 * TotalMoney setter is the bare write beneath them, with no floor and no event.
 */
#include "game/economy/m_money.h"

#include <algorithm>

#include "game/flow/m_observer.h"
#include "game/flow/saturating.h"
#include "game/flow/store.h"
#include "platform/tween/tween.h"

namespace game {

namespace {
using Handlers = GameEventHandlers<&M_Money::GameCreate, &M_Money::GameReady, &M_Money::GameStart,
                                   &M_Money::GameFail, &M_Money::GameComplete, &M_Money::GameRetry,
                                   &M_Money::GameContinue, &M_Money::GameNextLevel>;

}  // namespace

int M_Money::TotalMoney() {
  return Store().GetInt("TotalMoney", 0);
}
void M_Money::TotalMoney(int value) {
  Store().SetInt("TotalMoney", value);
}

void M_Money::OnCreate() {
  StoreInstance();
  // Writes the value just read, so the key exists in the store from the first run on, holding 0.
  TotalMoney(TotalMoney());
  Handlers::Subscribe(this);
}

void M_Money::OnDestroy() {
  Handlers::Unsubscribe(this);
}

void M_Money::AddMoneyCollectedInTheGame(int _addedMoney) {
  // The level's amount and the total are floored separately: adding -50 to 30 collected and a
  // total of 500 leaves 0 and 450.
  MoneyCollectedInTheGame = std::max(SaturatingAdd(MoneyCollectedInTheGame, _addedMoney), 0);
  SetTotalMoney(SaturatingAdd(TotalMoney(), _addedMoney));
}

void M_Money::SetTotalMoney(int _totalMoney) {
  // Never a debt: spending more than there is, or a negative credit, stops at nothing.
  _totalMoney = std::max(_totalMoney, 0);
  // Compared before the write, while the store still holds the old total.
  if (_totalMoney < TotalMoney() && !OnMoneyDecrease.Empty()) OnMoneyDecrease.Raise();
  TotalMoney(_totalMoney);
  RefreshInvoke();
}

void M_Money::RefreshInvoke() {
  if (!TotalMoneyChanged.Empty()) TotalMoneyChanged.Raise(TotalMoney());
}

void NoMoneyShake(engine::Transform& t, const engine::Vec3& restScale,
                  const engine::Vec3& restEulerAngles) {
  // A shake still running would go on moving the transform, so it is stopped before the resting
  // pose is restored.
  engine::Tweens::Kill(t);
  t.LocalScale(restScale);
  t.LocalEulerAngles(restEulerAngles);
  engine::Tweens::PunchScale(t, engine::Vec3(0.05f), 0.5f, 10, 1.0f);
  engine::Tweens::PunchRotation(t, engine::Vec3(5.0f), 0.5f, 10, 1.0f);
}

}  // namespace game
