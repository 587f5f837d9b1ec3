/*
 * Hands the whole reset to engine::WorldStatics; the game lists no statics.
 */
#include "game/game_statics.h"

#include "platform/core/world_static.h"

namespace game {

void ResetGameStatics() {
  engine::WorldStatics::ResetAll();
}

}  // namespace game
