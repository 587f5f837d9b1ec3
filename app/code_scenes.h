// The start-up scene and the level scenes, built in code until they come from content files.
#pragma once

#include <vector>

#include "platform/core/world.h"

namespace app {

// Scene 0: the surviving manager root with every manager of the game flow.
void BuildStartupSceneInCode(engine::World& world);
// A level scene: its GameManager and its own "M_Game" object.
void BuildLevelSceneInCode(engine::World& world, int buildIndex);
// The build list: the start-up scene and four level scenes.
std::vector<engine::SceneEntry> CodeBuildList();

}  // namespace app
