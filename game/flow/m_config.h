// The feature switches and the tutorial kind, set in the scene. Readers go through I() at the
// moment they act and never cache a value.
#pragma once

#include <cstdint>

#include "game/flow/manager.h"
#include "platform/content/registry.h"

namespace game {

enum class Tutorial_Type : int32_t { None = 0, DragToPlay = 1, SwipeToPlay = 2 };

class M_Config : public Manager<M_Config> {
 public:
  static constexpr std::string_view kObjectName = "M_Config";

  bool IsDebug = false;
  Tutorial_Type TutorialType = Tutorial_Type::None;
  bool IsSystemActive_Settings = true;
  bool IsSystemActive_UpgradeSystem = false;
  bool IsSystemActive_MoneyInfo = false;
  bool IsSystemActive_GDPR = false;
  bool IsSystemActive_Sound = true;
  bool IsSystemActive_Music = false;
  bool IsSystemActive_Vibration = true;

  static void Describe(engine::TypeDescriptor<M_Config>& d);

 protected:
  // No creation step: II is filled by the first I().
  void OnFirstFrame() override;
};

}  // namespace game
