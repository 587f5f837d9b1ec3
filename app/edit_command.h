// `runner --edit FILE`: the level editor, in a window (the module runner_editor.so beside the
// program), or headless running an edit script (--edit-script). With --screenshot the window's
// frame --at-frame is written and the editor ends (offscreen with --headless).
#pragma once

#include <filesystem>

#include "app/options.h"
#include "platform/content/content_library.h"

namespace app {

// The exit code: 0 done, 2 a bad file, script or refused save (one line on stderr and the
// content faults), 1 no window.
int RunEditor(const Options& options, engine::ContentLibrary& library,
              const std::filesystem::path& programDir);

}  // namespace app
