// Decides which screen is shown: answers each game event by clearing the stack and pushing one
// screen, and after a completed level walks GameCompleteFlow one screen per step. Reaching the
// main menu raises OnGameCreate, whose OnGameReady answer brings the main menu back. The first
// level-end screen may be held back for the finish to be seen (CompleteScreenDelay).
#pragma once

#include <vector>

#include "game/flow/manager.h"
#include "game/ui/navigation/ui_screen.h"
#include "platform/content/registry.h"

namespace game {

class M_Menu : public Manager<M_Menu> {
 public:
  static constexpr std::string_view kObjectName = "M_Menu";

  std::vector<UIScreen::Id> GameCompleteFlow{ScreenIds::CompleteMenu, ScreenIds::MainMenu};
  // The first level-end screen is pushed at once but drawn only after this many seconds, then
  // faded in over CompleteScreenFadeTime, so the finish's celebration is seen (0: at once).
  float CompleteScreenDelay = 0.0f;
  float CompleteScreenFadeTime = 0.3f;

  static void Describe(engine::TypeDescriptor<M_Menu>& d);

  void GoToNextScreen();
  // The walk's step; absent once it has reached the main menu (after raising OnGameCreate).
  UIScreen::Id GetNextScreenId(bool isFirst);

  void GameCreate() {}
  void GameReady();
  void GameStart();
  void GameFail();
  void GameComplete();
  void GameRetry();
  void GameContinue();
  void GameNextLevel();

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Show(const UIScreen::Id& id);
  int getScreenIdIndex = 0;
};

}  // namespace game

// Content files name screen ids by their name.
template <>
struct engine::ValueCodec<game::UIScreen::Id> {
  static std::string_view Expected() { return "a screen name"; }
  static void Read(const Json& j, game::UIScreen::Id& out, ReadContext& ctx) {
    std::string name;
    ReadPlain(j, j.is_string(), name, Expected(), ctx);
    out = name.empty() ? game::UIScreen::Id() : game::UIScreen::Id(name);
  }
  static Json Write(const game::UIScreen::Id& id) {
    return id.Absent() ? Json(nullptr) : Json(id.ToString());
  }
  static Json Schema() { return ReferenceSchema("screen"); }
};
