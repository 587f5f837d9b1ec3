// What the program hands the windowed editor (the module runner_editor.so, with the window,
// GL and the panels): the level being edited and where it is saved, checked and played.
#pragma once

#include <filesystem>
#include <string>

#include "app/editor/editor_content.h"
#include "app/editor/level_document.h"

namespace editor {

struct EditorSession {
  LevelDocument& level;
  const EditorContent& content;
  // The content folder's library; saves are checked with it.
  engine::ContentLibrary& library;
  std::filesystem::path file;
  std::string relativePath;
  // A save also lists the level in the build list (RegisterLevel).
  bool registerOnSave = false;
  // Writes the window's frame number screenshotFrame to this PNG, then ends; empty: none.
  std::filesystem::path screenshot;
  long screenshotFrame = 1;
  // SDL's offscreen driver: the editor without a display (screenshots).
  bool offscreen = false;
  // Clears the game's statics once a world is gone, before the next one (game::ResetGameStatics,
  // which lives in the program).
  void (*resetGame)() = nullptr;
};

}  // namespace editor

// The module's entry: edits until the window closes; the exit code (0, or 1 when no window or
// screenshot could be made).
extern "C" int runner_edit_level(editor::EditorSession& session);
