// The shipped game started headless: the start-up scene with every manager, the first level and
// the shipped screen templates, with the main menu showing. Helpers press and drag UI objects
// through the player's input path and note every game event raised.
#pragma once

#include <string>
#include <vector>

#include "game/flow/m_config.h"
#include "game/flow/m_observer.h"
#include "game/game_types.h"
#include "game/ui/navigation/ui_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/content/content_library.h"
#include "platform/content/engine_types.h"
#include "platform/devices/haptics.h"
#include "platform/input/touch.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"
#include "tests/support/game_test.h"

namespace ui_test {

class ShippedGameTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    static constexpr const char* kNames[] = {"Create",   "Ready", "Start",    "Fail",
                                             "Complete", "Retry", "Continue", "NextLevel"};
    // After the world is made (which starts the statics fresh), before anything subscribes.
    MakeHost();
    const auto events = game::M_Observer::Events();
    for (size_t i = 0; i < events.size(); ++i)
      events[i]->Subscribe([this, i] { raised.push_back(kNames[i]); });
    StartShippedGame();
    host().RunFrames(2);
    raised.clear();
  }
  // The raised-event journal points into this fixture; the world goes first.
  void TearDown() override { StopHost(); }

  // These frames, then on while a level change they started still builds, to the new level's
  // first frame: a level change is built over a few frames.
  void Settle(long frames) {
    host().RunFrames(frames);
    if (!world().SceneLoadPending()) return;
    while (world().SceneLoadPending()) host().Frame();
    host().Frame();
  }

  game::UIManager& ui() { return *game::UIManager::I(); }
  game::M_Config& config() { return *game::M_Config::I(); }

  // A new instance of the screen alone on the stack, set up with the switches as they are now.
  template <class T = game::UIScreen>
  T& Fresh(const game::UIScreen::Id& id) {
    ui().AllScreensPop();
    ui().QueuePush(id);
    return *ui().GetScreen<T>(id);
  }
  static engine::Object& Part(const game::UIScreen& screen, const std::string& path) {
    engine::Transform* t = screen.transform().Find(path);
    if (!t) throw std::runtime_error("no " + path + " on " + screen.object().Name());
    return t->object();
  }

  // False, and nothing pressed, when a player could not reach the object.
  bool Reachable(const engine::Object& o) {
    return world().Service<engine::UIEventSystem>().ReceivesPointer(o);
  }
  // Down and up at the object's centre within one frame, as a tap.
  void Press(const engine::Object& o) {
    ASSERT_TRUE(Reachable(o)) << o.Path();
    const engine::Vec2 at = engine::ScreenRectOf(o).Center();
    touch().FingerDown(0, at);
    touch().FingerUp(0, at);
    host().Frame();
  }
  // Down at the object's centre, a move by `by` over a few frames, up.
  void Drag(const engine::Object& o, engine::Vec2 by) {
    ASSERT_TRUE(Reachable(o)) << o.Path();
    const engine::Vec2 from = engine::ScreenRectOf(o).Center();
    touch().FingerDown(0, from);
    host().Frame();
    for (int i = 1; i <= 4; ++i) {
      touch().FingerMove(0, from + by * (i / 4.0f));
      host().Frame();
    }
    touch().FingerUp(0, from + by);
    host().Frame();
  }

  engine::Touch& touch() { return world().Service<engine::Touch>(); }
  size_t HapticCount() { return world().Service<engine::Haptics>().Requests().size(); }
  size_t Count(const std::string& event) const {
    return static_cast<size_t>(std::count(raised.begin(), raised.end(), event));
  }
  std::vector<std::string> Infos() const { return host_->log().Texts(engine::LogLevel::Info); }

  std::vector<std::string> raised;
};

}  // namespace ui_test
