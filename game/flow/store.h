// The game's reach into the persistent store of the running world.
#pragma once

#include "platform/core/world.h"
#include "platform/prefs/prefs.h"

namespace game {

inline engine::Prefs& Store() {
  return *engine::World::Current()->prefs();
}

// Persisted switches count as on only when the stored value is exactly 1.
inline bool StoredSwitchOn(std::string_view key) {
  return Store().GetInt(key, 0) == 1;
}

}  // namespace game
