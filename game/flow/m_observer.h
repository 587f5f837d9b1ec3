// The eight game events. Raisers only raise; whoever must react subscribes. The events are
// static: they outlive scene loads and the M_Observer instance on the "M_Game" object.
#pragma once

#include <array>

#include "game/flow/manager.h"
#include "platform/core/event.h"
#include "platform/core/world_static.h"

namespace game {

using GameEvent = engine::Event<>;

class M_Observer : public Manager<M_Observer> {
 public:
  static constexpr std::string_view kObjectName = "M_Game";

  static inline engine::WorldStatic<GameEvent> OnGameCreate;
  static inline engine::WorldStatic<GameEvent> OnGameReady;
  static inline engine::WorldStatic<GameEvent> OnGameStart;
  static inline engine::WorldStatic<GameEvent> OnGameFail;
  static inline engine::WorldStatic<GameEvent> OnGameComplete;
  static inline engine::WorldStatic<GameEvent> OnGameRetry;
  static inline engine::WorldStatic<GameEvent> OnGameContinue;
  static inline engine::WorldStatic<GameEvent> OnGameNextLevel;

  // Its own subscriptions, one per event: while an M_Observer lives no event list is empty.
  void GameCreate() {}
  void GameReady() {}
  void GameStart() {}
  void GameFail() {}
  void GameComplete() {}
  void GameRetry() {}
  void GameContinue() {}
  void GameNextLevel() {}

  // The eight events in declared order.
  static std::array<GameEvent*, 8> Events() {
    return {&OnGameCreate,   &OnGameReady, &OnGameStart,    &OnGameFail,
            &OnGameComplete, &OnGameRetry, &OnGameContinue, &OnGameNextLevel};
  }

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;
};

// One handler per game event, in declared event order, subscribed and removed as a set:
//   using Handlers = GameEventHandlers<&M_Level::LoadLevel, ..., &M_Level::GameNextLevel>;
//   Handlers::Subscribe(this);   ...   Handlers::Unsubscribe(this);
template <auto... Ops>
struct GameEventHandlers {
  static_assert(sizeof...(Ops) == 8, "one handler per game event");
  template <class T>
  static void Subscribe(T* target) {
    const auto events = M_Observer::Events();
    size_t i = 0;
    (events[i++]->template Subscribe<Ops>(target), ...);
  }
  template <class T>
  static void Unsubscribe(T* target) {
    const auto events = M_Observer::Events();
    size_t i = 0;
    (events[i++]->template Unsubscribe<Ops>(target), ...);
  }
};

}  // namespace game
