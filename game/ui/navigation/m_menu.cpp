/*
 * Turns game events into screen changes, with the handlers subscribed from OnCreate to OnDestroy.
 * Most clear the stack and push one fixed screen. GameComplete instead starts the walk through
 * GameCompleteFlow at its first entry and GoToNextScreen takes the later ones, both through
 * GetNextScreenId. When the walk meets MainMenu it raises OnGameCreate and yields an absent id;
 * the menu itself is then pushed by GameReady.
 */
#include "game/ui/navigation/m_menu.h"

#include <stdexcept>

#include "game/flow/m_observer.h"
#include "game/ui/navigation/transitions.h"
#include "game/ui/navigation/ui_manager.h"

namespace game {

namespace {
using Handlers = GameEventHandlers<&M_Menu::GameCreate, &M_Menu::GameReady, &M_Menu::GameStart,
                                   &M_Menu::GameFail, &M_Menu::GameComplete, &M_Menu::GameRetry,
                                   &M_Menu::GameContinue, &M_Menu::GameNextLevel>;
}  // namespace

void M_Menu::Describe(engine::TypeDescriptor<M_Menu>& d) {
  d.Field("CompleteScreenDelay", &M_Menu::CompleteScreenDelay)
      .Field("CompleteScreenFadeTime", &M_Menu::CompleteScreenFadeTime)
      .Field("GameCompleteFlow", &M_Menu::GameCompleteFlow)
      .Validate([](const M_Menu& menu, engine::ReadContext& ctx) {
        // MainMenu anywhere in the list passes, because the walk does not go beyond the first one
        // it meets.
        for (const UIScreen::Id& id : menu.GameCompleteFlow)
          if (id == ScreenIds::MainMenu) return;
        ctx.Fault("GameCompleteFlow must end with MainMenu");
      });
}

void M_Menu::OnCreate() {
  StoreInstance();
  Handlers::Subscribe(this);
}

void M_Menu::OnDestroy() {
  Handlers::Unsubscribe(this);
}

void M_Menu::Show(const UIScreen::Id& id) {
  UIManager* manager = UIManager::Need();
  // Clearing comes before the push, so the new screen is not removed with the old ones.
  manager->AllScreensPop();
  manager->QueuePush(id);
}

void M_Menu::GameReady() {
  Show(ScreenIds::MainMenu);
}
void M_Menu::GameStart() {
  Show(ScreenIds::Game);
}
void M_Menu::GameFail() {
  Show(ScreenIds::FailMenu);
}
void M_Menu::GameComplete() {
  UIManager* manager = UIManager::Need();
  manager->AllScreensPop();
  const UIScreen::Id first = GetNextScreenId(true);
  // The id is absent when the flow opens with MainMenu; there is then no level-end screen to delay
  // or fade.
  if (first.Absent() || CompleteScreenDelay <= 0.0f) {
    manager->QueuePush(first);
    return;
  }
  // Both times are copied into the callback, so it does not reach back into this object when it
  // runs.
  manager->QueuePush(
      first, [delay = CompleteScreenDelay, fade = CompleteScreenFadeTime](UIScreen& screen) {
        ScreenFadeIn::Start(screen.object(), delay, fade);
      });
}
void M_Menu::GameRetry() {
  Show(ScreenIds::MainMenu);
}
void M_Menu::GameContinue() {
  Show(ScreenIds::Game);
}
void M_Menu::GameNextLevel() {
  Show(ScreenIds::MainMenu);
}

UIScreen::Id M_Menu::GetNextScreenId(bool isFirst) {
  if (isFirst) getScreenIdIndex = 0;
  // Reached when the list has no MainMenu to stop the walk. The default flow stays in range: index
  // 0 gives CompleteMenu, index 1 gives MainMenu.
  if (getScreenIdIndex < 0 || static_cast<size_t>(getScreenIdIndex) >= GameCompleteFlow.size())
    throw std::out_of_range("GameCompleteFlow has no entry " + std::to_string(getScreenIdIndex) +
                            ": it must end with MainMenu");
  const UIScreen::Id entry = GameCompleteFlow[static_cast<size_t>(getScreenIdIndex)];
  // The index is not advanced here, so another step without a new GameComplete raises OnGameCreate
  // again.
  if (entry == ScreenIds::MainMenu) {
    if (!M_Observer::OnGameCreate.Empty()) M_Observer::OnGameCreate.Raise();
    return {};
  }
  ++getScreenIdIndex;
  return entry;
}

void M_Menu::GoToNextScreen() {
  UIManager* manager = UIManager::Need();
  // The stack is cleared before the step is taken, because GetNextScreenId may raise OnGameCreate
  // and so bring in the main menu, which a later clearing could remove.
  manager->AllScreensPop();
  manager->QueuePush(GetNextScreenId(false));
}

}  // namespace game
