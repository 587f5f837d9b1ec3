// Clears every static of the game (events, stored instances, flags), so a new game can start in
// the same process once the last one's world is gone: tests between cases, the level editor
// between its plays.
#pragma once

namespace game {

void ResetGameStatics();

}  // namespace game
