// Runs a script's commands against a host, through the same input path as a player's: fingers
// go to the touch library, and the UI dispatch gives them to whatever is on top.
//
// Script positions are screen pixels with the origin at the top-left corner and y down, as in
// a screenshot; a drag's DY is positive downwards. Commands that give input run the frame that
// delivers it: click one frame, down and up one frame each, drag and move one frame per step.
#pragma once

#include <functional>
#include <string>

#include "app/script.h"
#include "platform/host/host.h"

namespace app {

class ScriptRunner {
 public:
  using DumpFn = std::function<bool(const std::string& file)>;
  ScriptRunner(engine::Host& host, std::string name, DumpFn dump);

  // Runs every command in order; returns "" or the line naming the command that cannot run.
  std::string Run(const Script& script);

 private:
  std::string Execute(const ScriptCommand& c);
  std::string Fault(const ScriptCommand& c, const std::string& what) const;
  // The centre of a clickable object's screen rect, or a fault.
  std::string Target(const ScriptCommand& c, engine::Vec2& centre) const;
  engine::Vec2 ToScreen(float x, float y) const;
  void Steps(int finger, engine::Vec2 from, engine::Vec2 to, double seconds);

  engine::Host& host_;
  std::string name_;
  DumpFn dump_;
};

}  // namespace app
