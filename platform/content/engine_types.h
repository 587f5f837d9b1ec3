// Puts the engine's own components, enums and named assets into the content registry, so
// content files can use them next to the game's.
#pragma once

#include "platform/content/registry.h"

namespace engine {

void RegisterEngineTypes(Registry& registry);

}  // namespace engine
