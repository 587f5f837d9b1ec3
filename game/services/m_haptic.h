// Short haptic feedback on button presses and confetti (and, added to play, on each evolution
// of the runner and on a hazard that fails the run), and the persisted haptics switch that
// the vibration toggle shows. Every feedback goes to both phone plugins: the iOS one first,
// then the Android vibration; each acts only on its own platform.
#pragma once

#include "game/flow/manager.h"

namespace game {

class M_Haptic : public Manager<M_Haptic> {
 public:
  static constexpr std::string_view kObjectName = "M_Haptic";

  // The stored switch: on only when "IsHapticActive" holds exactly 1. Never cached.
  static bool IsHapticActive();
  static void IsHapticActive(bool on);

  void HapticToogle();
  void ButtonClick();
  void ConfetiHit();
  void ImpactFeedbackLight();
  void Evolution();
  void HazardHit();

 protected:
  void OnCreate() override { StoreInstance(); }
};

}  // namespace game
