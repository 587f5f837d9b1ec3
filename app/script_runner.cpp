/*
 * Plays parsed commands on a host by turning them into finger calls and frames. Run hands each
 * command to Execute, which moves time only through RunFrames, directly or through Steps, so the
 * last frame limits every command alike. Faults travel back as strings, empty meaning success, and
 * the first one ends the run.
 */
#include "app/script_runner.h"

#include <algorithm>

#include "platform/input/touch.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"

namespace app {

// The host is kept by reference and must outlive the runner.
ScriptRunner::ScriptRunner(engine::Host& host, std::string name, DumpFn dump,
                           std::optional<long> lastFrame)
    : host_(host), name_(std::move(name)), dump_(std::move(dump)), lastFrame_(lastFrame) {}

std::string ScriptRunner::Run(const Script& script) {
  for (const ScriptCommand& c : script.commands) {
    // Reaching the last frame is a normal end, not a fault: the result is "", and a dump still to
    // come is not written.
    if (Ended()) break;
    if (std::string fault = Execute(c); !fault.empty()) return fault;
  }
  return {};
}

bool ScriptRunner::Ended() const {
  return lastFrame_ && host_.world().time().FrameCount() >= *lastFrame_;
}

void ScriptRunner::RunFrames(long n) {
  // With a last frame of 100 and 90 frames done, a wait of 30 runs 10. The difference is zero or
  // less once the end is reached, hence the test below.
  if (lastFrame_) n = std::min(n, *lastFrame_ - host_.world().time().FrameCount());
  if (n > 0) host_.RunFrames(n);
}

std::string ScriptRunner::Fault(const ScriptCommand& c, const std::string& what) const {
  return name_ + ":" + std::to_string(c.line) + ": " + what;
}

engine::Vec2 ScriptRunner::ToScreen(float x, float y) const {
  // Flips y, as the touch positions have y up: on a screen 1920 high, y 100 becomes 1820.
  return {x, static_cast<float>(host_.world().screen().Height()) - y};
}

std::string ScriptRunner::Target(const ScriptCommand& c, engine::Vec2& centre) const {
  engine::World& world = host_.world();
  engine::Object* object = world.FindByPath(c.path);
  if (!object) return Fault(c, "no active object \"" + c.path + "\"");
  if (!world.Service<engine::UIEventSystem>().ReceivesPointer(*object))
    return Fault(c, "\"" + c.path + "\" does not receive pointer input");
  // Already in the touch library's coordinates, so it does not go through ToScreen.
  centre = engine::ScreenRectOf(*object).Center();
  return {};
}

void ScriptRunner::Steps(int finger, engine::Vec2 from, engine::Vec2 to, double seconds) {
  auto& touch = host_.world().Service<engine::Touch>();
  // At least one step, so that a move of 0 seconds still reaches its target, in one frame.
  const long steps = std::max(1L, host_.FramesFor(seconds));
  for (long i = 1; i <= steps && !Ended(); ++i) {
    // Each position is worked out from the start, so rounding does not add up: four steps go to
    // 1/4, 1/2, 3/4 and the whole way.
    touch.FingerMove(finger, from + (to - from) * (static_cast<float>(i) / steps));
    RunFrames(1);
  }
}

std::string ScriptRunner::Execute(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  auto& touch = host_.world().Service<engine::Touch>();
  switch (c.kind) {
    case K::Wait:
      RunFrames(host_.FramesFor(c.seconds));
      return {};
    case K::Frames:
      RunFrames(c.frames);
      return {};
    case K::Click: {
      engine::Vec2 centre;
      if (std::string fault = Target(c, centre); !fault.empty()) return fault;
      // Down and up are both given before the one frame runs, so that frame gets the whole click.
      touch.FingerDown(0, centre);
      touch.FingerUp(0, centre);
      RunFrames(1);
      return {};
    }
    case K::Drag: {
      engine::Vec2 centre;
      if (std::string fault = Target(c, centre); !fault.empty()) return fault;
      // DY is positive downwards and touch y upwards, so it is subtracted.
      const engine::Vec2 end = centre + engine::Vec2(c.x, -c.y);
      touch.FingerDown(0, centre);
      RunFrames(1);
      Steps(0, centre, end, c.seconds);
      // Sent even when the last frame cut the steps short; RunFrames then runs nothing more.
      touch.FingerUp(0, end);
      RunFrames(1);
      return {};
    }
    case K::Down:
      touch.FingerDown(c.finger, ToScreen(c.x, c.y));
      RunFrames(1);
      return {};
    case K::Move: {
      const engine::Finger* held = nullptr;
      for (const engine::Finger& f : touch.Fingers())
        if (f.index == c.finger) held = &f;
      if (!held) return Fault(c, "finger " + std::to_string(c.finger) + " is not down");
      // Steps takes the start by value, so the moves it makes cannot shift it, and held is not
      // used afterwards.
      Steps(c.finger, held->screenPosition, ToScreen(c.x, c.y), c.seconds);
      return {};
    }
    case K::Up: {
      engine::Vec2 at{0.0f};
      bool down = false;
      // A finger is lifted where it is now, as the command carries no position.
      for (const engine::Finger& f : touch.Fingers())
        if (f.index == c.finger) {
          at = f.screenPosition;
          down = true;
        }
      if (!down) return Fault(c, "finger " + std::to_string(c.finger) + " is not down");
      touch.FingerUp(c.finger, at);
      RunFrames(1);
      return {};
    }
    case K::Dump:
      // Runs no frame: the dump shows the state that the commands before it left.
      if (!dump_(c.path)) return Fault(c, "cannot write \"" + c.path + "\"");
      return {};
  }
  return {};
}

}  // namespace app
