// The editor's operations as a script, for tests and batch edits: one command a line, "#"
// starts a comment. Names run to the end of the line (they hold spaces: "Character 3").
//
//   select NAME               the selection is that object
//   add NAME                  adds it to the selection
//   select-box X0 Z0 X1 Z1    the placed objects standing in that rectangle of the ground
//   select-none
//   place TEMPLATE X Z [YAW]  a new instance, snapped, selected
//   move DX DZ                the selection, snapped
//   move-to X Z
//   rotate DEGREES            about the vertical axis
//   rotate-to YAW             the first selected to that yaw (snapped), the others as much
//   angle STEP                the yaw's step; 0: any yaw
//   set POINTER VALUE         a field of the one selected object ("/components/0/color"), a
//                             JSON value; refused when the content checks find it faulty
//   unset POINTER             removes that key of the one selected object: back to its default
//   stretch DZ                the finish DZ further (or nearer), the track with it
//   delete
//   copy
//   paste X Z
//   undo
//   redo
//   grid STEP                 0: no grid
//   lanes on|off
//   save [FILE]               checked, then written (a new file renamed over the old)
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/editor/level_document.h"

namespace editor {

struct EditCommand {
  enum class Kind {
    Select,
    Add,
    SelectBox,
    SelectNone,
    Place,
    Move,
    MoveTo,
    Rotate,
    RotateTo,
    Angle,
    Set,
    Unset,
    Stretch,
    Delete,
    Copy,
    Paste,
    Undo,
    Redo,
    Grid,
    Lanes,
    Save
  };
  Kind kind = Kind::Select;
  int line = 0;
  std::string text;  // a name, a template, a file
  std::vector<double> numbers;
  bool on = false;
  Json value;  // set's
};

struct EditScript {
  std::vector<EditCommand> commands;
  // "FILE:LINE: what is wrong", one a fault.
  std::vector<std::string> faults;
};

EditScript ParseEditScript(std::string_view text, std::string_view name);

// A JSON value typed by a designer (a script's line, a field of the inspector), nested no
// deeper than a field needs; nullopt with the reason in `why`.
std::optional<Json> ParseFieldValue(std::string_view text, std::string& why);

// Where a script's edits go: the document, the file it came from and the content folder whose
// checks a save runs.
struct EditTarget {
  LevelDocument& level;
  std::filesystem::path file;
  engine::ContentLibrary& library;
  std::string relativePath;
  // A save of `file` also lists it in the build list (RegisterLevel) when it is not yet there.
  bool registerOnSave = false;
  // What stretch moves.
  Track track;
};

// Runs the commands in order; the first that cannot run stops the script and its fault line
// ("FILE:LINE: ...", the content faults of a refused save after it) is returned; empty: all ran.
std::string RunEditScript(const EditScript& script, std::string_view name, EditTarget target);

}  // namespace editor
