// Fuzzes the level editor's scripts: any text is parsed, and what parses is run on the shipped
// level 1, so every command meets real objects, templates and the undo history. Saves are
// left out: a fuzzed file name must not write anywhere.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/editor/content_format.h"
#include "app/editor/edit_script.h"
#include "app/editor/editor_content.h"
#include "app/editor/level_document.h"
#include "game/game_types.h"
#include "platform/content/engine_types.h"

namespace {

struct Shipped {
  engine::ContentLibrary library;
  editor::EditorContent content;
  std::string level;  // level 1's text
};

Shipped& Setup() {
  static Shipped* shipped = [] {
    engine::RegisterEngineTypes(engine::Registry::Global());
    game::RegisterGameTypes(engine::Registry::Global());
    const std::filesystem::path root = RUNNER_CONTENT_DIR;
    std::string why;
    auto content = editor::LoadEditorContent(root, why);
    bool ok = false;
    std::string level = editor::ReadFileText(root / "scenes/level1.json", ok);
    if (!content || !ok) __builtin_trap();
    return new Shipped{engine::ContentLibrary(root, engine::Registry::Global()),
                       std::move(*content), std::move(level)};
  }();
  return *shipped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Shipped& shipped = Setup();
  editor::EditScript script =
      editor::ParseEditScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  std::erase_if(script.commands, [](const editor::EditCommand& c) {
    return c.kind == editor::EditCommand::Kind::Save;
  });
  editor::LevelDocument level = editor::LevelDocument::FromText(shipped.level);
  level.Snap() = shipped.content.snapping;
  level.Fixed(shipped.content.fixed);
  editor::RunEditScript(
      script, "fuzz",
      {level, "fuzz.json", shipped.library, "scenes/fuzz.json", false, shipped.content.track});
  return 0;
}
