/*
 * Each scene is a function that fills a world with objects. CodeBuildList pairs those functions
 * with names, so making the list creates no object; that happens when an entry's function is run.
 * The start-up entry comes first, so a level's index in the list equals the number in its name.
 */
#include "app/code_scenes.h"

#include <string>

#include "game/flow/dont_destroy.h"
#include "game/flow/game_manager.h"
#include "game/flow/m_config.h"
#include "game/flow/m_data.h"
#include "game/flow/m_level.h"
#include "game/flow/m_level_loader.h"
#include "game/flow/m_observer.h"

namespace app {

void BuildStartupSceneInCode(engine::World& world) {
  engine::Object& root = world.CreateObject("Managers");
  root.AddComponent<game::DontDestroy>();
  world.CreateObject("M_Config", &root.transform()).AddComponent<game::M_Config>();
  world.CreateObject("M_Data", &root.transform()).AddComponent<game::M_Data>();
  world.CreateObject("M_Level", &root.transform()).AddComponent<game::M_Level>();
  world.CreateObject("M_LevelLoader", &root.transform()).AddComponent<game::M_LevelLoader>();
}

void BuildLevelSceneInCode(engine::World& world, int buildIndex) {
  world.CreateObject("Level " + std::to_string(buildIndex));
  world.CreateObject("GameManager").AddComponent<game::GameManager>();
  world.CreateObject("M_Game").AddComponent<game::M_Observer>();
}

std::vector<engine::SceneEntry> CodeBuildList() {
  std::vector<engine::SceneEntry> list;
  list.push_back({"Startup", BuildStartupSceneInCode});
  // The lambda copies i because it can run after the loop has ended, when a reference to i would
  // dangle.
  for (int i = 1; i <= 4; ++i)
    list.push_back({"Level" + std::to_string(i),
                    [i](engine::World& world) { BuildLevelSceneInCode(world, i); }});
  return list;
}

}  // namespace app
