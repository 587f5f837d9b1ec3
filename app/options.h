// The program's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// The longest run --frames and --seconds may ask for, and a script's waits: about 115 days of
// game time, far past any test or bot and well inside a frame counter.
constexpr long kMaxFrames = 600'000'000;
constexpr double kMaxSeconds = 10'000'000;

struct Options {
  bool headless = false;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::string saveDir;  // empty: the user's data folder
  std::string dumpState;
  std::string script;
  std::string contentDir;  // empty: the content folder beside the program
  bool checkContent = false;
  bool contentChecked = false;  // checked when it was packaged: read as it is played
  bool printSchema = false;
  bool watch = false;  // reload changed content while playing
  bool autoplay = false;
  bool printCommits = false;
  unsigned seed = 1;
  std::string screenshot;  // empty: none
  long atFrame = 1;        // the screenshot's frame, the first frame being 1
  bool frameStats = false;
  std::string edit;        // a level file to open in the editor; empty: play
  std::string editScript;  // edit commands run on it without a window
  int generateLevels = 0;  // levels to generate (with --seed); 0: none
  std::string levelsOut;   // where; empty: scenes/generated in the content folder
  // The screen in pixels: the window's size, or the headless screen's (1080x1920 headless,
  // 540x960 in a window when not given).
  std::optional<int> screenWidth;
  std::optional<int> screenHeight;
  // Pixels at the top and the bottom of the screen that a notch and a home bar cover.
  int safeTop = 0;
  int safeBottom = 0;
};

// What parsing asks the program to do.
struct ParseResult {
  enum class Action { Run, Exit } action = Action::Run;
  int exitCode = 0;
  Options options;
};

// Parses argv; help and version print to stdout, a bad flag or value prints one line naming it
// to stderr and asks for exit code 2.
ParseResult ParseOptions(int argc, const char* const* argv);

}  // namespace app
