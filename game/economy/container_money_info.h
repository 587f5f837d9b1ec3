// The money counter: shows the total as a plain number, swells briefly when the total goes
// down and shakes when the player tries to buy what they cannot afford. It only listens to
// M_Money's events, while it is enabled.
#pragma once

#include "platform/content/registry.h"
#include "platform/math/math.h"
#include "platform/ui/text.h"

namespace game {

class Container_MoneyInfo : public engine::Component {
 public:
  engine::Ref<engine::Text> MoneyInfoText;

  static void Describe(engine::TypeDescriptor<Container_MoneyInfo>& d) {
    d.Field("MoneyInfoText", &Container_MoneyInfo::MoneyInfoText);
  }

  void TotalMoneyChanged(int _totalMoney);
  // The swell.
  void OnMoneyDecrease();
  // The shake; every counter shakes, whichever button lacked the money.
  void OnNoMoney(engine::Transform* obj);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Where every animation returns to: the transform as it was when last enabled.
  engine::Vec3 beginScale{1.0f};
  engine::Vec3 beginLocalEulerAngles{0.0f};
};

}  // namespace game
