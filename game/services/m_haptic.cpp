#include "game/services/m_haptic.h"

#include "game/flow/store.h"
#include "platform/devices/haptics.h"

namespace game {

bool M_Haptic::IsHapticActive() {
  return StoredSwitchOn("IsHapticActive");
}
void M_Haptic::IsHapticActive(bool on) {
  Store().SetInt("IsHapticActive", on ? 1 : 0);
}

void M_Haptic::HapticToogle() {
  IsHapticActive(!IsHapticActive());
}

namespace {
// The vibration always uses the device's default strength and never cancels a running one.
void Feedback(engine::World& world, bool impact, int64_t milliseconds) {
  if (!M_Haptic::IsHapticActive()) return;
  auto& haptics = world.Service<engine::Haptics>();
  if (impact)
    haptics.Ios().ImpactFeedback(engine::IosImpact::Light);
  else
    haptics.Ios().NotificationFeedback(engine::IosNotification::Success);
  haptics.Android().Vibrate(milliseconds, -1, false);
}
}  // namespace

void M_Haptic::ButtonClick() {
  Feedback(world(), false, 100);
}
void M_Haptic::ConfetiHit() {
  Feedback(world(), false, 50);
}
void M_Haptic::ImpactFeedbackLight() {
  Feedback(world(), true, 25);
}

}  // namespace game
