/*
 * Adjusts objects once, at creation, to the device and the debug mode: canvas scaling by screen
 * shape, activation by platform, and removal of debug UI.
 */
#include <algorithm>

#include "game/flow/m_config.h"
#include "game/ui/widgets/activate_if_platform.h"
#include "game/ui/widgets/canvas_scaler_extension.h"
#include "game/ui/widgets/debug_container.h"
#include "game/ui/widgets/required_component.h"
#include "game/ui/widgets/runtime_platform_utility.h"
#include "platform/core/world.h"
#include "platform/ui/canvas_scaler.h"

namespace game {

engine::RuntimePlatform RuntimePlatformUtility::GetPlatform() {
  return engine::World::Current()->application().Platform();
}

float CanvasScalerExtension::MatchFor(int width, int height) {
  // The quotient in single precision against 0.6 in double: exactly 3:5 (0.6000000238...) lies
  // above it and so counts as wide.
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  // A 1080 by 1920 screen gives 0.5625 and so a match of 0.5; 1536 by 2048 gives 0.75 and so 1.
  // Landscape shapes exceed 0.6 as well and get 1.
  return static_cast<double>(aspect) > 0.6 ? 1.0f : 0.5f;
}

void CanvasScalerExtension::OnCreate() {
  const engine::Screen& screen = world().screen();
  RequireComponent<engine::CanvasScaler>(*this).matchWidthOrHeight =
      MatchFor(screen.Width(), screen.Height());
}

void ActivateIfPlatform::OnCreate() {
  const engine::RuntimePlatform running = RuntimePlatformUtility::GetPlatform();
  // A listed platform does more than leave the object alone: it calls SetActive(true).
  object().SetActive(std::find(platforms.begin(), platforms.end(), running) != platforms.end());
}

void DebugContainer::OnCreate() {
  const M_Config* config = M_Config::I();
  if (!config || !config->IsDebug) world().Destroy(object());
}

}  // namespace game
