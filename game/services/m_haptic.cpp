/*
 * Turns each game occasion into a pair of signals: an iOS notification or impact style, and an
 * Android vibration length in milliseconds. Notify and Impact wrap their iOS call in a lambda and
 * hand it to Feedback, the one place that checks the switch and reaches the device service.
 */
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
  // Flips the stored value itself, so the next feedback already follows it.
  IsHapticActive(!IsHapticActive());
}

namespace {
// The vibration always uses the device's default strength and never cancels a running one.
template <class IosFeedback>
void Feedback(engine::World& world, IosFeedback ios, int64_t milliseconds) {
  // One check covers both platforms, so a new kind of feedback should go through here to respect
  // the switch.
  if (!M_Haptic::IsHapticActive()) return;
  auto& haptics = world.Service<engine::Haptics>();
  ios(haptics.Ios());
  haptics.Android().Vibrate(milliseconds, -1, false);
}
void Notify(engine::World& world, engine::IosNotification kind, int64_t milliseconds) {
  Feedback(
      world, [kind](engine::IosHaptics& ios) { ios.NotificationFeedback(kind); }, milliseconds);
}
void Impact(engine::World& world, engine::IosImpact style, int64_t milliseconds) {
  Feedback(
      world, [style](engine::IosHaptics& ios) { ios.ImpactFeedback(style); }, milliseconds);
}
}  // namespace

void M_Haptic::ButtonClick() {
  Notify(world(), engine::IosNotification::Success, 100);
}
void M_Haptic::ConfetiHit() {
  Notify(world(), engine::IosNotification::Success, 50);
}
void M_Haptic::ImpactFeedbackLight() {
  Impact(world(), engine::IosImpact::Light, 25);
}
void M_Haptic::Evolution() {
  Impact(world(), engine::IosImpact::Medium, 40);
}
// The longest vibration of the set, ten times the light tap's 25 ms.
void M_Haptic::HazardHit() {
  Notify(world(), engine::IosNotification::Error, 250);
}

}  // namespace game
