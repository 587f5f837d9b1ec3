/*
 * Turns the command line into an Options value and tells main whether to go on with it or exit
 * with a given code. CLI11 writes each value straight into the result through a bound reference,
 * and the checks attached to each option run during the parse. The two pair options are first held
 * as text, then split into their fields once the parse has succeeded. Every parse error ends as an
 * exit code in the result, so the caller must look at the action before using the options.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "platform/core/log.h"

namespace app {

namespace {

// Two whole numbers joined by `separator` ("1080x1920", "120,80"), each within [least, 16384].
std::optional<std::pair<int, int>> ParsePair(const std::string& text, char separator, int least) {
  // Splits at the first separator, so a second one is left in the second half and fails there:
  // "1x2x3" stops at the second x, short of the end. An empty text has no separator and gives
  // nullopt, which ParseOptions relies on for an option that was not given.
  const size_t at = text.find(separator);
  if (at == std::string::npos) return std::nullopt;
  int first = 0, second = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto a = std::from_chars(begin, begin + at, first);
  const auto b = std::from_chars(begin + at + 1, end, second);
  // Each number must fill its half exactly. from_chars stops at the first character it cannot use
  // and skips no spaces, so "1080 x1920" and "1080px1920" fail, as does a number too big for int.
  if (a.ec != std::errc() || a.ptr != begin + at || b.ec != std::errc() || b.ptr != end ||
      at == 0 || at + 1 == text.size())
    return std::nullopt;
  constexpr int kMost = 16384;
  // A minus sign gets through from_chars, so "-5,80" is turned down here, by the lower bound.
  if (first < least || second < least || first > kMost || second > kMost) return std::nullopt;
  return std::pair{first, second};
}

// Wraps ParsePair as a CLI11 check, where an empty string means the value passes and other text is
// the error. The lambda captures by value because the validator is used after this call has
// returned.
CLI::Validator PairOf(char separator, int least, const std::string& what) {
  return CLI::Validator(
      [=](const std::string& text) {
        return ParsePair(text, separator, least) ? std::string() : "expected " + what;
      },
      what);
}

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv) {
  ParseResult result;
  Options& o = result.options;
  CLI::App cli{"A hyper-casual runner: drag to steer, evolve on matching characters.", "runner"};
  cli.set_version_flag("--version", std::string(RUNNER_VERSION));
  CLI::Option* headless = cli.add_flag("--headless", o.headless,
                                       "Run without a window, 1/60 s a frame, as fast as possible");
  // NaN passes every comparison, a range included.
  const CLI::Validator finite(
      [](std::string& text) {
        // Text that is no number reads as 0 here and passes; the range check that follows is what
        // refuses it. "1e999" overflows to infinity and is refused here.
        return std::isfinite(std::strtod(text.c_str(), nullptr))
                   ? std::string()
                   : "Value " + text + " is not a finite number";
      },
      "FINITE");
  CLI::Option* frames =
      cli.add_option("--frames", o.frames, "Run this many frames (0 to 600000000), then end")
          ->check(CLI::Range(0L, kMaxFrames));
  // Excluding --frames leaves one way to set the length of a run.
  cli.add_option("--seconds", o.seconds,
                 "Run this much game time (0 to 10000000 seconds), then end")
      ->check(finite)
      ->check(CLI::Range(0.0, kMaxSeconds))
      ->excludes(frames);
  cli.add_option("--save-dir", o.saveDir, "Where the store and analytics.jsonl live");
  // The file need not exist yet, so nothing is checked here; Program::CheckDumpState tests whether
  // it can be written before the run starts.
  cli.add_option("--dump-state", o.dumpState, "Write the state as JSON to this file at the end");
  cli.add_option("--content", o.contentDir, "Play from this content folder");
  cli.add_option("--script", o.script, "Run this file of timed input commands")
      ->check(CLI::ExistingFile);
  cli.add_flag("--check-content", o.checkContent,
               "Check every content file, print each fault, exit 2 when there is one");
  cli.add_flag("--print-schema", o.printSchema,
               "Write the JSON Schema of the content files (as content/schema.json) to stdout");
  CLI::Option* watch =
      cli.add_flag("--watch", o.watch,
                   "Reload a changed content file at the frame's end and restart the scene; "
                   "faulty content is refused with its lines");
  // What changes the content (a watched file, the editor, the level maker) is checked as it is
  // changed: never with content trusted as packaged.
  [[maybe_unused]] CLI::Option* contentChecked =
      cli.add_flag("--content-checked", o.contentChecked,
                   "The content was checked when it was packaged (the page's is, at its build): "
                   "read each scene when it is first played, not all of them first, and check "
                   "nothing again")
          ->excludes(watch);
  cli.add_flag("--autoplay", o.autoplay,
               "A bot plays: steers, presses through the screens, watches rewarded videos");
  cli.add_flag("--print-commits", o.printCommits,
               "Print each commit of the store to stderr (for crash tests)");
  cli.add_option("--seed", o.seed, "Seed of the game's random numbers");
  CLI::Option* screenshot = cli.add_option(
      "--screenshot", o.screenshot,
      "Write frame --at-frame as a PNG to this file (headless too); without --frames or "
      "--seconds the run ends there");
  cli.add_option("--at-frame", o.atFrame, "The frame --screenshot writes (default 1, the first)")
      ->check(CLI::PositiveNumber)
      ->needs(screenshot);
  // The statistics come from the window, and Program::Finish reads them without testing for one; a
  // headless run may have none.
  cli.add_flag("--frame-stats", o.frameStats,
               "Print the median and mean frame times of the windowed run at its end")
      ->excludes(headless);
#ifdef RUNNER_EDITOR
  CLI::Option* edit =
      cli.add_option("--edit", o.edit,
                     "Open this level file in the editor (a new level when it does not exist yet)")
          ->excludes(contentChecked);
  cli.add_option("--edit-script", o.editScript,
                 "Run this file of edit commands on the --edit level without a window, then end")
      ->check(CLI::ExistingFile)
      ->needs(edit);
  // The range starts at 1 because Program::RunTool takes 0 or less as no levels asked for.
  CLI::Option* generate =
      cli.add_option("--generate-levels", o.generateLevels,
                     "Make this many levels from the content's patterns (deterministic for "
                     "--seed), each checked and finished by the bot, then end")
          ->check(CLI::Range(1, 999))
          ->excludes(contentChecked);
  cli.add_option("--levels-out", o.levelsOut,
                 "Folder for --generate-levels (default: scenes/generated in the content; "
                 "levels below the content folder join its build list)")
      ->needs(generate);
#endif
  // Bound by reference, so both must live until the parse is done.
  std::string screen, safeArea;
  cli.add_option("--screen", screen,
                 "The screen in pixels, WxH (default 1080x1920 headless, 540x960 in a window)")
      ->check(PairOf('x', 1, "WxH, two whole numbers of pixels such as 1080x2340"));
  // Unlike the screen, an inset may be 0: "0,80" covers only the bottom.
  cli.add_option("--safe-area", safeArea,
                 "Pixels that a notch covers at the top and a home bar at the bottom, TOP,BOTTOM")
      ->check(PairOf(',', 0, "TOP,BOTTOM, two whole numbers of pixels such as 120,80"));
  try {
    cli.parse(argc, argv);
    // Width and height are set together or not at all; MakeWindow tests only the width before it
    // reads both.
    if (const auto size = ParsePair(screen, 'x', 1)) {
      o.screenWidth = size->first;
      o.screenHeight = size->second;
    }
    if (const auto insets = ParsePair(safeArea, ',', 0)) {
      o.safeTop = insets->first;
      o.safeBottom = insets->second;
    }
#ifdef RUNNER_EDITOR
    // Without a window the editor shows nothing and would wait for ever.
    if (!o.edit.empty() && o.headless && o.editScript.empty() && o.screenshot.empty())
      throw CLI::ValidationError("--edit", "with --headless needs --edit-script or --screenshot");
#endif
  } catch (const CLI::CallForHelp& e) {
    // Help and version requests are ParseErrors too, so their handlers must stand before the
    // general one, or they would be reported as faults with code 2.
    result.action = ParseResult::Action::Exit;
    result.exitCode = cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    result.action = ParseResult::Action::Exit;
    result.exitCode = cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // The ValidationError thrown above for --edit lands here as well.
    std::cerr << "runner: " << engine::Printable(e.what()) << "\n";
    result.action = ParseResult::Action::Exit;
    result.exitCode = 2;
  }
  return result;
}

}  // namespace app
