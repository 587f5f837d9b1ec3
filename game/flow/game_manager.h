// Turns the start, fail and complete events into the three flags the runner tests every frame,
// and reports each run's start and end to analytics. Every level scene creates one, and that
// creation clears the flags for the new level.
#pragma once

#include "game/flow/manager.h"
#include "platform/core/world_static.h"

namespace game {

class GameManager : public engine::Component {
 public:
  static inline engine::WorldStatic<bool> GameHasStarted{false};
  static inline engine::WorldStatic<bool> GameHasFailed{false};
  static inline engine::WorldStatic<bool> GameHasFinished{false};

  static GameManager* Instance() { return _instance.Get(); }

  void OnGameStart();
  void OnGameFailed();
  void OnGameComplete();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  static inline engine::WorldStatic<engine::Ref<GameManager>> _instance;
};

}  // namespace game
