/*
 * Holds its own empty handlers from creation to destruction and raises OnGameCreate on its first
 * frame, by which time its creation step has put those handlers in place.
 */
#include "game/flow/m_observer.h"

namespace game {

namespace {
using OwnHandlers =
    GameEventHandlers<&M_Observer::GameCreate, &M_Observer::GameReady, &M_Observer::GameStart,
                      &M_Observer::GameFail, &M_Observer::GameComplete, &M_Observer::GameRetry,
                      &M_Observer::GameContinue, &M_Observer::GameNextLevel>;
}  // namespace

void M_Observer::OnCreate() {
  StoreInstance();
  OwnHandlers::Subscribe(this);
}

void M_Observer::OnFirstFrame() {
  OnGameCreate.Raise();
}

void M_Observer::OnDestroy() {
  OwnHandlers::Unsubscribe(this);
}

}  // namespace game
