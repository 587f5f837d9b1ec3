// What the game needs of its content to run at all, checked with the files' own checks: the
// managers it reaches through I(), the screen manager with its canvas, a level loader whose
// scene count the build list holds, and a menu flow whose screens have templates.
#pragma once

#include "platform/content/content_library.h"

namespace game {

void CheckContentNeeds(const engine::ContentView& view);

}  // namespace game
