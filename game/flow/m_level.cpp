/*
 * Keeps the two level numbers in the store and moves them as the game events arrive. Completing a
 * level raises the real number; going on to the next level raises the displayed one and starts the
 * loader, which picks its scene from the real one. The real number must therefore have been raised
 * by GameComplete before GameNextLevel runs, or the same level loads again.
 */
#include "game/flow/m_level.h"

#include "game/flow/level_label.h"
#include "game/flow/m_level_loader.h"
#include "game/flow/m_observer.h"
#include "game/flow/saturating.h"
#include "game/flow/store.h"
#include "platform/core/log.h"

namespace game {

namespace {
using Handlers = GameEventHandlers<&M_Level::LoadLevel, &M_Level::GameReady, &M_Level::GameStart,
                                   &M_Level::GameFail, &M_Level::GameComplete, &M_Level::GameRetry,
                                   &M_Level::GameContinue, &M_Level::GameNextLevel>;
}  // namespace

int M_Level::LevelNumber() {
  return Store().GetInt("LevelNumber", 1);
}
void M_Level::LevelNumber(int value) {
  Store().SetInt("LevelNumber", value);
}
int M_Level::LevelNumberFake() {
  return Store().GetInt("LevelNumberFake", 1);
}
void M_Level::LevelNumberFake(int value) {
  Store().SetInt("LevelNumberFake", value);
}

void M_Level::OnCreate() {
  StoreInstance();
  // Writes the default back, so a fresh store holds LevelNumber 1 from here on.
  LevelNumber(LevelNumber());
  // A missing number and a stored 1 read alike: with the real number at 7, either becomes 7.
  const int fake = Store().GetInt("LevelNumberFake", 1);
  // An install that never stored a displayed number shows the real one.
  LevelNumberFake(fake == 1 ? LevelNumber() : fake);
  Handlers::Subscribe(this);
}

void M_Level::OnDestroy() {
  Handlers::Unsubscribe(this);
}

void M_Level::LoadLevel() {
  M_Observer::OnGameReady.Raise();
}

void M_Level::GameComplete() {
  LevelNumberIncrease();
}

void M_Level::GameRetry() {
  LoadLevel();
}

void M_Level::GameNextLevel() {
  // OnGameReady is raised while the displayed number is still the old one.
  LoadLevel();
  FakeLevelNumberIncrease();
  M_LevelLoader* loader = M_LevelLoader::I();
  // The displayed number has already been raised and stays so; a missing loader stops just the
  // scene change.
  if (!loader) {
    engine::Log::Error("M_Level: no M_LevelLoader object, the next level cannot load");
    return;
  }
  loader->StartRoutine(loader->Load());
}

void M_Level::LevelNumberIncrease() {
  // Stops at the largest level number instead of wrapping round to a negative one.
  LevelNumber(SaturatingAdd(LevelNumber(), 1));
  RefreshLevelNumber();
}

void M_Level::FakeLevelNumberIncrease() {
  LevelNumberFake(SaturatingAdd(LevelNumberFake(), 1));
  RefreshLevelNumber();
}

void M_Level::SetLevelNumber(int _levelNumber) {
  LevelNumber(_levelNumber);
  RefreshLevelNumber();
}

void M_Level::SetFakeLevelNumber(int _fakeLevelNumber) {
  LevelNumberFake(_fakeLevelNumber);
  RefreshLevelNumber();
}

// Announces both numbers even when one changed. At level 3 a listener gets 3 and "Level 3";
// without listeners no label is built.
void M_Level::RefreshLevelNumber() {
  if (!LevelNumberChanged.Empty())
    LevelNumberChanged.Raise(LevelNumber(), LevelLabel(LevelNumber()));
  if (!FakeLevelNumberChanged.Empty())
    FakeLevelNumberChanged.Raise(LevelNumberFake(), LevelLabel(LevelNumberFake()));
}

}  // namespace game
