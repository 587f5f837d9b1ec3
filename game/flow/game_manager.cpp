#include "game/flow/game_manager.h"

#include <string>

#include "game/flow/level_label.h"
#include "game/flow/m_observer.h"
#include "game/flow/store.h"
#include "platform/devices/analytics.h"

namespace game {

void GameManager::OnCreate() {
  // A copy destroys its object but still clears the flags and subscribes until it goes.
  KeepFirstInstance(_instance, *this);
  GameHasStarted = false;
  GameHasFailed = false;
  GameHasFinished = false;
}

// Subscribed while live rather than from creation: one switched off and on again hears the
// events again, and one that is never live holds no handler. Its enabling follows its creation
// at once, so the handlers stand where a subscription at creation would put them.
void GameManager::OnEnable() {
  M_Observer::OnGameComplete.Subscribe<&GameManager::OnGameComplete>(this);
  M_Observer::OnGameFail.Subscribe<&GameManager::OnGameFailed>(this);
  M_Observer::OnGameStart.Subscribe<&GameManager::OnGameStart>(this);
}

void GameManager::OnDisable() {
  M_Observer::OnGameComplete.Unsubscribe<&GameManager::OnGameComplete>(this);
  M_Observer::OnGameFail.Unsubscribe<&GameManager::OnGameFailed>(this);
  M_Observer::OnGameStart.Unsubscribe<&GameManager::OnGameStart>(this);
}

void GameManager::OnGameStart() {
  const int level = Store().GetInt("CurrentLevel", 1);
  world().analytics()->GameStarted(LevelLabel(level));
  GameHasStarted = true;
}

void GameManager::OnGameFailed() {
  world().analytics()->GameFinished(false, 0);
  GameHasFailed = true;
}

void GameManager::OnGameComplete() {
  world().analytics()->GameFinished(true, 1);
  GameHasFinished = true;
}

}  // namespace game
