#include "app/state_dump.h"

#include "game/flow/game_manager.h"

namespace app {

nlohmann::ordered_json StateDump(engine::Host& host) {
  engine::World& world = host.world();
  nlohmann::ordered_json state;
  state["frame"] = world.time().FrameCount();
  state["time"] = world.time().GameTime();
  state["timeScale"] = world.time().TimeScale();
  state["scene"] = world.LoadedSceneIndex();

  nlohmann::ordered_json store = nlohmann::ordered_json::object();
  for (const auto& [key, value] : host.prefs().Values()) store[key] = value;
  state["store"] = store;

  state["flags"] = {{"GameHasStarted", game::GameManager::GameHasStarted},
                    {"GameHasFailed", game::GameManager::GameHasFailed},
                    {"GameHasFinished", game::GameManager::GameHasFinished}};

  nlohmann::ordered_json analytics = nlohmann::ordered_json::array();
  for (const auto& call : host.analytics().Calls())
    analytics.push_back(engine::Analytics::ToJson(call));
  state["analytics"] = analytics;

  nlohmann::ordered_json log = nlohmann::ordered_json::array();
  for (const auto& line : host.log().Lines())
    log.push_back({{"level", engine::LogLevelName(line.level)}, {"text", line.text}});
  state["log"] = log;
  return state;
}

}  // namespace app
