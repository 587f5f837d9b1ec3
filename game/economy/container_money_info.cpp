/*
 * Keeps the label in step with M_Money's total and plays the swell and the shake, both based on
 * the pose recorded on enable.
 */
#include "game/economy/container_money_info.h"

#include <string>

#include "game/economy/m_money.h"
#include "platform/tween/tween.h"

namespace game {

void Container_MoneyInfo::OnEnable() {
  M_Money::TotalMoneyChanged.Subscribe<&Container_MoneyInfo::TotalMoneyChanged>(this);
  // Called after subscribing, so that a total announced by this call reaches the label.
  M_Money::RefreshInvoke();
  beginScale = transform().LocalScale();
  beginLocalEulerAngles = transform().LocalEulerAngles();
  M_Money::OnNoMoney.Subscribe<&Container_MoneyInfo::OnNoMoney>(this);
  M_Money::OnMoneyDecrease.Subscribe<&Container_MoneyInfo::OnMoneyDecrease>(this);
}

void Container_MoneyInfo::OnDisable() {
  M_Money::TotalMoneyChanged.Unsubscribe<&Container_MoneyInfo::TotalMoneyChanged>(this);
  M_Money::OnNoMoney.Unsubscribe<&Container_MoneyInfo::OnNoMoney>(this);
  M_Money::OnMoneyDecrease.Unsubscribe<&Container_MoneyInfo::OnMoneyDecrease>(this);
}

void Container_MoneyInfo::TotalMoneyChanged(int _totalMoney) {
  if (engine::Text* label = MoneyInfoText.Get()) label->text = std::to_string(_totalMoney);
}

void Container_MoneyInfo::OnMoneyDecrease() {
  engine::Transform& t = transform();
  // Each animation starts from the resting scale, so two in a row never add up.
  engine::Tweens::Kill(t);
  t.LocalScale(beginScale);
  // The return is started from OnComplete so that the two tweens never pull on the scale together.
  // A resting scale of 2 grows to 2.5 and then comes back to 2.
  engine::Tweens::Scale(t, beginScale * 1.25f, 0.2f).OnComplete([this] {
    engine::Tweens::Scale(transform(), beginScale, 0.5f);
  });
}

void Container_MoneyInfo::OnNoMoney(engine::Transform*) {
  NoMoneyShake(transform(), beginScale, beginLocalEulerAngles);
}

}  // namespace game
