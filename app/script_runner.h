// Runs a script's commands against a host, through the same input path as a player's: fingers
// go to the touch library, and the UI dispatch gives them to whatever is on top.
//
// Script positions are screen pixels with the origin at the top-left corner and y down, as in
// a screenshot; a drag's DY is positive downwards. Commands that give input run the frame that
// delivers it: click one frame, down and up one frame each, drag and move one frame per step.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/script.h"
#include "platform/host/host.h"

namespace app {

class ScriptRunner {
 public:
  using DumpFn = std::function<bool(const std::string& file)>;
  // With lastFrame, the script stops where the run does (--frames, --seconds): no command runs
  // a frame past it, and what is left of the script is not run.
  ScriptRunner(engine::Host& host, std::string name, DumpFn dump,
               std::optional<long> lastFrame = std::nullopt);

  // Runs every command in order; returns "" or the line naming the command that cannot run.
  std::string Run(const Script& script);

 private:
  std::string Execute(const ScriptCommand& c);
  std::string Fault(const ScriptCommand& c, const std::string& what) const;
  // The centre of a clickable object's screen rect, or a fault.
  std::string Target(const ScriptCommand& c, engine::Vec2& centre) const;
  engine::Vec2 ToScreen(float x, float y) const;
  void Steps(int finger, engine::Vec2 from, engine::Vec2 to, double seconds);
  // Runs n frames, or as many as are left before the last frame.
  void RunFrames(long n);
  bool Ended() const;

  engine::Host& host_;
  std::string name_;
  DumpFn dump_;
  std::optional<long> lastFrame_;
};

}  // namespace app
