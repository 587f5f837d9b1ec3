/*
 * Registers the switches under their field names and sets the frame rate target on the first
 * frame.
 */
#include "game/flow/m_config.h"

namespace game {

void M_Config::Describe(engine::TypeDescriptor<M_Config>& d) {
  // Each string repeats its member's name by hand, so renaming a member alone leaves the
  // registered name as it was.
  d.Field("IsDebug", &M_Config::IsDebug)
      .Field("TutorialType", &M_Config::TutorialType)
      .Field("IsSystemActive_Settings", &M_Config::IsSystemActive_Settings)
      .Field("IsSystemActive_UpgradeSystem", &M_Config::IsSystemActive_UpgradeSystem)
      .Field("IsSystemActive_MoneyInfo", &M_Config::IsSystemActive_MoneyInfo)
      .Field("IsSystemActive_GDPR", &M_Config::IsSystemActive_GDPR)
      .Field("IsSystemActive_Sound", &M_Config::IsSystemActive_Sound)
      .Field("IsSystemActive_Music", &M_Config::IsSystemActive_Music)
      .Field("IsSystemActive_Vibration", &M_Config::IsSystemActive_Vibration);
}

void M_Config::OnFirstFrame() {
  // About 16.7 ms a frame.
  world().time().TargetFrameRate(60);
}

}  // namespace game
