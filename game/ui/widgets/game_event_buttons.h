// Buttons that raise one game event on a click, after the button-press feedback.
#pragma once

#include "game/flow/m_observer.h"
#include "game/ui/widgets/button_behaviour.h"

namespace game {

template <engine::WorldStatic<GameEvent>* Event>
class GameEventButton : public ButtonBehaviour {
 public:
  void CurrentButtonOnClick() override {
    ButtonBehaviour::CurrentButtonOnClick();
    Event->Raise();
  }
};

class Button_StartGame : public GameEventButton<&M_Observer::OnGameStart> {};
class Button_Retry : public GameEventButton<&M_Observer::OnGameRetry> {};
class Button_NextLevel : public GameEventButton<&M_Observer::OnGameNextLevel> {};
// Nothing in play fails or completes a level by itself; these two let a tester do it.
class Button_DebugGameComplete : public GameEventButton<&M_Observer::OnGameComplete> {};
class Button_DebugGameFail : public GameEventButton<&M_Observer::OnGameFail> {};

}  // namespace game
