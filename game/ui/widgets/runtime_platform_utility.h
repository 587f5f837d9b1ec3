// Which platform the game runs on, in the engine's own identifiers.
#pragma once

#include "platform/core/application.h"

namespace game {

struct RuntimePlatformUtility {
  static engine::RuntimePlatform GetPlatform();
};

}  // namespace game
