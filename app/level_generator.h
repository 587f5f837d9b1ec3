// `runner --generate-levels N`: levels composed from the patterns of content/editor/patterns.json
// (rows, zigzags, gates...) along a difficulty curve from the first level to the last (finish
// distance, spacing of the patterns, share of wrong characters, hazards). The same seed gives the
// same files. Each level passes the content checks and is played to its finish by the autoplay
// bot before it is written; one that fails is made again with the next variation of the seed,
// three times at most, then reported.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/level_document.h"

namespace app {

struct GeneratorOptions {
  int count = 1;
  unsigned seed = 1;
  // Where the levels go; below the content folder they are also added to the build list.
  std::filesystem::path outDir;
  // Game time the bot is given to reach the finish of one level.
  double botSeconds = 120;
};

// One level made from the patterns, before any check: level `index` of `count` (0-based) on the
// curve, the variation `attempt` of the seed.
std::optional<editor::LevelDocument> ComposeLevel(const std::filesystem::path& contentRoot,
                                                  int index, int count, unsigned seed, int attempt,
                                                  std::string& why);

// Whether the autoplay bot, playing the document as the first level of a fresh save, reaches the
// finish within that much game time. Played in a child process, so every run starts the game
// afresh; `why` says what went wrong otherwise.
bool FinishedByBot(const std::filesystem::path& contentRoot, const std::string& relativePath,
                   const editor::Json& document, double seconds, std::string& why);

// Makes, checks, plays and writes the levels; prints one line a level to stdout and each fault
// to stderr. The exit code: 0 all written, 2 bad patterns or a level that could not be made.
int GenerateLevels(const std::filesystem::path& contentRoot, const GeneratorOptions& options);

}  // namespace app
