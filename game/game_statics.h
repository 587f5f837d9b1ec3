// Every static of the game is an engine::WorldStatic, which a new world puts back as declared by
// itself. This does the same at once, for a caller that wants it between two worlds without
// making one (the level editor's module, which reaches the game only through what it is handed).
#pragma once

namespace game {

void ResetGameStatics();

}  // namespace game
