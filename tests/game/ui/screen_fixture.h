// A root canvas with a screen manager, and screens made in code that write each hook they get
// into a journal; a screen can be told to hold back its reports or to act inside a hook.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/ui/navigation/ui_manager.h"
#include "platform/content/content_library.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/game_test.h"

namespace ui_test {

inline std::vector<std::string> journal;

class JournalScreen : public game::UIScreen {
 public:
  bool holdPush = false;
  bool holdPop = false;
  std::function<void()> duringPush;
  std::string lastMessage;
  // The hook ("setup", "push" or "pop") that throws, after its journal line.
  std::string throwIn;

  void OnSetup() override { Note("setup"); }
  void OnPush(const Data* data) override {
    Note("push");
    if (data) data->TryGet<std::string>("message", lastMessage);
    if (duringPush) duringPush();
    if (!holdPush) PushFinished();
  }
  void OnPop() override {
    Note("pop");
    if (!holdPop) PopFinished();
  }
  void OnFocus() override { Note("focus"); }
  void OnFocusLost() override { Note("focuslost"); }
  void FinishPush() { PushFinished(); }
  void FinishPop() { PopFinished(); }

 private:
  void Note(const char* hook) {
    journal.push_back(id().ToString() + ":" + hook);
    if (throwIn == hook) throw std::runtime_error("broken");
  }
};

class ScreenTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    journal.clear();
    MakeHost();
    engine::Object& canvas = world().CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::CanvasScaler>();
    root = &canvas.AddComponent<engine::Canvas>();
    engine::Object& holder = world().CreateObject("UIManager");
    holder.SetActive(false);
    manager = &holder.AddComponent<game::UIManager>();
    manager->rootCanvas = root;
    manager->resourcePrefabDirectory = "Screens";
    holder.SetActive(true);
  }

  // A template "Screens/Screen_<name>" whose root carries a JournalScreen (and a canvas unless
  // told otherwise); `setup` adjusts the screen before its creation steps.
  void Offer(const std::string& name, std::function<void(JournalScreen&)> setup = {},
             bool withCanvas = true) {
    auto t = std::make_unique<engine::Template>(
        name, [=](engine::World& w, engine::Transform* parent) -> engine::Object& {
          engine::Object& o = w.CreateObject("Screen_" + name, parent);
          o.AddComponent<engine::RectTransform>();
          if (withCanvas) o.AddComponent<engine::Canvas>();
          auto& screen = o.AddComponent<JournalScreen>();
          if (setup) setup(screen);
          return o;
        });
    world().Service<engine::Resources>().Provide("Screens/Screen_" + name, t.get());
    templates[name] = std::move(t);
  }

  JournalScreen* Screen(const std::string& name) {
    return dynamic_cast<JournalScreen*>(manager->GetScreen(game::UIScreen::Id(name)));
  }
  std::vector<std::string> Stack() { return manager->StackNames(); }

  engine::Canvas* root;
  game::UIManager* manager;
  std::map<std::string, std::unique_ptr<engine::Template>> templates;
};

}  // namespace ui_test
