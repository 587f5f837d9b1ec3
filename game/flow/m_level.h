// The two persisted level numbers: the real one (which scene loads, the unlock progress) and the
// displayed one (the level label). Announces their changes and answers the game events that set
// up, retry and advance a level.
#pragma once

#include <string>

#include "game/flow/manager.h"
#include "platform/core/event.h"
#include "platform/core/world_static.h"

namespace game {

class M_Level : public Manager<M_Level> {
 public:
  static constexpr std::string_view kObjectName = "M_Level";

  using LevelNotification = engine::Event<int, const std::string&>;
  static inline engine::WorldStatic<LevelNotification> LevelNumberChanged;
  static inline engine::WorldStatic<LevelNotification> FakeLevelNumberChanged;

  // Read from and written to the store on every access; never cached.
  static int LevelNumber();
  static void LevelNumber(int value);
  static int LevelNumberFake();
  static void LevelNumberFake(int value);

  void LoadLevel();
  void GameReady() {}
  void GameStart() {}
  void GameFail() {}
  void GameComplete();
  void GameRetry();
  void GameContinue() {}
  void GameNextLevel();

  void LevelNumberIncrease();
  void FakeLevelNumberIncrease();
  void SetLevelNumber(int _levelNumber);
  void SetFakeLevelNumber(int _fakeLevelNumber);
  static void RefreshLevelNumber();

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace game
