// Scenes for the game-flow tests: the manager root and level scenes as the program lays them
// out, and a probe that records which game events were raised.
#pragma once

#include <string>
#include <vector>

#include "game/flow/dont_destroy.h"
#include "game/flow/game_manager.h"
#include "game/flow/m_level.h"
#include "game/flow/m_level_loader.h"
#include "game/flow/m_observer.h"
#include "tests/support/game_test.h"

namespace flow_test {

// Subscribes to every game event and writes its name when raised.
class EventProbe {
 public:
  EventProbe() { Handlers::Subscribe(this); }
  ~EventProbe() { Handlers::Unsubscribe(this); }
  std::vector<std::string> raised;

  void Create() { raised.push_back("Create"); }
  void Ready() { raised.push_back("Ready"); }
  void Start() { raised.push_back("Start"); }
  void Fail() { raised.push_back("Fail"); }
  void Complete() { raised.push_back("Complete"); }
  void Retry() { raised.push_back("Retry"); }
  void Continue() { raised.push_back("Continue"); }
  void NextLevel() { raised.push_back("NextLevel"); }

 private:
  using Handlers =
      game::GameEventHandlers<&EventProbe::Create, &EventProbe::Ready, &EventProbe::Start,
                              &EventProbe::Fail, &EventProbe::Complete, &EventProbe::Retry,
                              &EventProbe::Continue, &EventProbe::NextLevel>;
};

inline void BuildManagerRoot(engine::World& w, int totalScenes = 5, int loopFrom = 1) {
  engine::Object& root = w.CreateObject("Managers");
  root.AddComponent<game::DontDestroy>();
  w.CreateObject("M_Level", &root.transform()).AddComponent<game::M_Level>();
  auto& loader =
      w.CreateObject("M_LevelLoader", &root.transform()).AddComponent<game::M_LevelLoader>();
  loader.TotalSceneCount = totalScenes;
  loader.LoopFromSceneIndex = loopFrom;
}

inline void BuildLevel(engine::World& w) {
  w.CreateObject("GameManager").AddComponent<game::GameManager>();
  w.CreateObject("M_Game").AddComponent<game::M_Observer>();
}

// A start-up scene and `levels` level scenes.
inline std::vector<engine::SceneEntry> BuildList(int levels = 4, int loopFrom = 1) {
  std::vector<engine::SceneEntry> list;
  list.push_back({"boot", [=](engine::World& w) { BuildManagerRoot(w, levels + 1, loopFrom); }});
  for (int i = 1; i <= levels; ++i) list.push_back({"level" + std::to_string(i), BuildLevel});
  return list;
}

}  // namespace flow_test
