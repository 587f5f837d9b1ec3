/*
 * Opens or starts a level, then runs a script on it, shows it in the editor window, or does the
 * one after the other. Both work on the same level, so the window starts from what the script
 * left. Bad input ends with 2 before the window module is looked up.
 */
#include "app/edit_command.h"

#include <filesystem>
#include <iostream>

#include "app/editor/edit_script.h"
#include "app/editor/editor_content.h"
#include "app/editor/editor_session.h"
#include "game/game_statics.h"
#include "platform/window/video.h"

namespace app {

int RunEditor(const Options& options, engine::ContentLibrary& library,
              const std::filesystem::path& programDir) {
  std::string why;
  const auto content = editor::LoadEditorContent(library.Root(), why);
  if (!content) {
    std::cerr << "runner: " << why << "\n";
    return 2;
  }
  const std::filesystem::path file = options.edit;
  const bool exists = std::filesystem::exists(file);
  // A missing file is no error: the edit starts from a new level, and a script's plain `save`
  // writes to this path.
  auto level = exists ? editor::LevelDocument::Load(file, why)
                      : editor::NewLevel(*content, library.Root(), why);
  if (!level) {
    std::cerr << "runner: " << why << "\n";
    return 2;
  }
  level->Snap() = content->snapping;
  level->Fixed(content->fixed);
  // A file without a content-relative path gets a stand-by one under scenes/, made from its file
  // name alone, and is not registered in the build list when saved.
  const auto relative = editor::ContentRelativePath(library.Root(), file);
  editor::EditTarget target{*level,
                            file,
                            library,
                            relative.value_or("scenes/" + file.filename().string()),
                            relative.has_value(),
                            content->track};

  if (!options.editScript.empty()) {
    bool ok = false;
    const std::string text = editor::ReadFileText(options.editScript, ok);
    if (!ok) {
      std::cerr << "runner: cannot read " << options.editScript << "\n";
      return 2;
    }
    // The whole script is parsed before its first command runs, so a mistake in the last line
    // leaves the level unchanged.
    const editor::EditScript script = editor::ParseEditScript(text, options.editScript);
    if (!script.faults.empty()) {
      for (const std::string& fault : script.faults) std::cerr << fault << "\n";
      return 2;
    }
    if (std::string fault = editor::RunEditScript(script, options.editScript, target);
        !fault.empty()) {
      std::cerr << fault << "\n";
      return 2;
    }
    // A script alone ends here; with a screenshot the window shows what it made.
    if (options.screenshot.empty()) return 0;
  }

  editor::EditorSession session{*level,
                                *content,
                                library,
                                file,
                                target.relativePath,
                                target.registerOnSave,
                                options.screenshot,
                                options.atFrame,
                                options.headless,
                                &game::ResetGameStatics};
  // The cast must match the module function's real signature, since nothing checks a symbol looked
  // up by name. Only a WindowError becomes exit code 1; other exceptions pass to the caller.
  try {
    using Entry = int (*)(editor::EditorSession&);
    const auto edit = reinterpret_cast<Entry>(
        engine::ModuleFunction(programDir, "runner_editor.so", "runner_edit_level"));
    return edit(session);
  } catch (const engine::WindowError& e) {
    std::cerr << "runner: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace app
