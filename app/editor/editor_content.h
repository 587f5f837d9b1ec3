// What the editor reads from content/editor/editor.json: the palette (what a level holds, by
// template), the lanes and grid positions snap to, the level a new one starts from, and the
// objects that move with the runner when a level is played from a spot of the track.
//
//   {"palette": [{"label": "Character 0", "template": "Characters/Character_0"}, ...],
//    "lanes": [-2, 0, 2], "grid": 1, "angle": 15,
//    "track": {"finish": "Level/Finish",
//              "pieces": [{"object": "Track", "from": -10, "beyond": 20, "lengths": ["/scale"]}]},
//    "newLevel": {"from": "scenes/level1.json", "remove": ["Characters/"]},
//    "playFrom": ["Runner", "Strip", "CameraRig", "Main Camera", "CameraLookTarget"],
//    "fixed": ["Ground", "Track", "Runner", ...]}
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/level_document.h"

namespace editor {

struct PaletteEntry {
  std::string label;
  std::string templatePath;
};

struct EditorContent {
  std::vector<PaletteEntry> palette;
  Snapping snapping;
  Track track;
  std::string newLevelFrom;
  // Instances whose template path starts with one of these are left out of a new level.
  std::vector<std::string> newLevelRemove;
  std::vector<std::string> playFrom;
  // Objects the mouse and the box leave alone (the track, the runner, the cameras).
  std::vector<std::string> fixed;
};

// The editor's file below the content folder, or nullopt with the reason in `why`.
std::optional<EditorContent> LoadEditorContent(const std::filesystem::path& contentRoot,
                                               std::string& why);

// A level to start from: the base level without its track items, in the base's layout.
std::optional<LevelDocument> NewLevel(const EditorContent& content,
                                      const std::filesystem::path& contentRoot, std::string& why);

// The document to play from a spot: the objects of `playFrom` moved along the track so the
// runner stands at z.
Json PlayableFrom(const LevelDocument& level, const EditorContent& content, double z);

}  // namespace editor
