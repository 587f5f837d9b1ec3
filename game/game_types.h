// Puts every component type of the game, with its designer fields, into the content registry.
#pragma once

#include "platform/content/registry.h"

namespace game {

void RegisterGameTypes(engine::Registry& registry);

}  // namespace game
