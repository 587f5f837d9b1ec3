// Timed input for the program: one command a line, "#" starts a comment.
//
//   wait SECONDS              run frames for that much game time
//   frames N                  run N frames
//   click PATH                press and release at the centre of the object's rect
//   drag PATH DX DY SECONDS   press there, move by (DX, DY) pixels, release
//   down [ID] X Y             finger ID (default 0) down at screen pixel (X, Y)
//   move [ID] X Y SECONDS     move it there over that time, one step a frame
//   up [ID]                   lift it
//   dump FILE                 write the state now
//
// A PATH is a "/"-separated path of names from a root object, or a bare name meaning the first
// active object of that name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ScriptCommand {
  enum class Kind { Wait, Frames, Click, Drag, Down, Move, Up, Dump };
  Kind kind = Kind::Wait;
  int line = 0;
  double seconds = 0;
  long frames = 0;
  std::string path;    // click, drag; the file for dump
  float x = 0, y = 0;  // down, move: the position; drag: the offset
  int finger = 0;
};

struct Script {
  std::vector<ScriptCommand> commands;
  // One line per fault: "FILE:LINE: what is wrong".
  std::vector<std::string> faults;
};

// Parses a script's text; `name` prefixes the fault lines.
Script ParseScript(std::string_view text, std::string_view name);

}  // namespace app
