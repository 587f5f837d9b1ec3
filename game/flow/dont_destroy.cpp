/*
 * One flag shared by all copies decides at creation which one stays.
 */
#include "game/flow/dont_destroy.h"

#include "platform/core/world.h"

namespace game {

void DontDestroy::OnCreate() {
  if (created) {
    world().Destroy(object());
    return;
  }
  world().MarkSurviveLoads(object());
  created = true;
}

}  // namespace game
