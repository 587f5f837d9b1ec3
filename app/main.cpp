// The runner program: plays the game from the player's save in a window, or headless for tests
// and bots. A headless run touches no video or GL unless it is asked for a screenshot; then it
// draws that one frame offscreen (SDL's offscreen driver, no display needed). Built for the
// browser it plays in the page's canvas, with the save in the page's persistent storage.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/autoplay.h"
#ifdef RUNNER_EDITOR
#include "app/edit_command.h"
#include "app/level_generator.h"
#endif
#include "app/options.h"
#include "app/script_runner.h"
#include "app/state_dump.h"
#include "game/game_types.h"
#include "platform/audio/audio_device.h"
#include "platform/content/content_library.h"
#include "platform/content/engine_types.h"
#include "platform/host/host.h"
#include "platform/window/video.h"

namespace {

#ifdef __EMSCRIPTEN__
// The page's game, for runner_state.
engine::Host* browserHost = nullptr;
#endif

// The program's folder (the page's root in a browser, where its files are preloaded).
std::filesystem::path ProgramDir() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : self.parent_path();
}

std::filesystem::path DefaultSaveDir() {
#ifdef __EMSCRIPTEN__
  // The folder the page keeps in IndexedDB (web/glue.js mounts it before the program starts).
  return "/save";
#else
  // The user's data folder after the XDG convention, where saves have always been kept:
  // $XDG_DATA_HOME/RunnerStudio/runner, or ~/.local/share/RunnerStudio/runner. What is made of
  // it is the player's alone (0700).
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if ((!dataHome || !*dataHome) && (!home || !*home))
    return std::filesystem::current_path() / "save";
  const std::filesystem::path dir =
      (dataHome && *dataHome ? std::filesystem::path(dataHome)
                             : std::filesystem::path(home) / ".local/share") /
      "RunnerStudio/runner";
  std::filesystem::path made;
  for (const std::filesystem::path& part : dir) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
      return std::filesystem::current_path() / "save";
  }
  return dir;
#endif
}

// Warnings and errors reach the player on stderr too (the dump keeps every line); a line
// repeated in a row is printed once, so a fault met every frame stays one line.
class StderrLog {
 public:
  StderrLog()
      : sinkId_(engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
          if (level == engine::LogLevel::Info || text == last_) return;
          last_ = text;
          std::cerr << "runner: " << engine::LogLevelName(level) << ": " << engine::Printable(text)
                    << "\n";
        })) {}
  ~StderrLog() { engine::Log::RemoveSink(sinkId_); }
  StderrLog(const StderrLog&) = delete;
  StderrLog& operator=(const StderrLog&) = delete;

 private:
  int sinkId_;
  std::string last_;
};

void PrintFaults(const engine::ContentLibrary& library, std::ostream& out) {
  for (const std::string& fault : library.Faults()) out << fault << "\n";
}

int CheckContent(engine::ContentLibrary& library) {
  library.CheckAll();
  PrintFaults(library, std::cout);
  if (!library.Faults().empty()) {
    std::cout << library.Faults().size() << " faults in " << library.FileCount()
              << " content files\n";
    return 2;
  }
  std::cout << "Content OK: " << library.FileCount() << " files checked\n";
  return 0;
}

// The window to play in, or the offscreen one a headless screenshot is drawn in; nullptr when
// nothing is drawn. Throws WindowError when it cannot be opened.
std::unique_ptr<engine::Video> OpenWindow(const app::Options& options,
                                          const engine::HostOptions& hostOptions) {
  if (options.headless && options.screenshot.empty()) return nullptr;
  engine::WindowOptions windowOptions;
#ifdef __EMSCRIPTEN__
  windowOptions.preferGles = true;  // WebGL 2 is GLES 3.0; a browser has no desktop GL to try
#endif
  if (options.headless) {
    windowOptions.offscreen = true;
    windowOptions.width = hostOptions.screenWidth;
    windowOptions.height = hostOptions.screenHeight;
  }
  return engine::OpenVideo(ProgramDir(), windowOptions);
}

bool WriteState(engine::Host& host, const std::string& file) {
  std::ofstream out(file);
  // Texts hold whatever bytes content and input gave them; bad UTF-8 must not cost the dump.
  out << app::StateDump(host).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return static_cast<bool>(out);
}

std::optional<app::Script> LoadScript(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  app::Script script = app::ParseScript(text.str(), file);
  if (!in || !script.faults.empty()) {
    if (!in) std::cerr << "runner: cannot read " << file << "\n";
    for (const std::string& fault : script.faults) std::cerr << fault << "\n";
    return std::nullopt;
  }
  return script;
}

int Run(const app::Options& options) {
  engine::RegisterEngineTypes(engine::Registry::Global());
  game::RegisterGameTypes(engine::Registry::Global());
  // On the heap: in a browser the frames run after this function has given its stack back.
  auto library = std::make_unique<engine::ContentLibrary>(
      options.contentDir.empty() ? ProgramDir() / "content"
                                 : std::filesystem::path(options.contentDir));
  if (options.checkContent) return CheckContent(*library);
#ifdef RUNNER_EDITOR
  if (!options.edit.empty()) return app::RunEditor(options, *library, ProgramDir());
  if (options.generateLevels > 0)
    return app::GenerateLevels(
        library->Root(),
        {.count = options.generateLevels,
         .seed = options.seed,
         .outDir = options.levelsOut.empty() ? library->Root() / "scenes/generated"
                                             : std::filesystem::path(options.levelsOut)});
#endif

  std::vector<engine::SceneEntry> buildList = library->LoadBuildList();
  if (!library->Faults().empty() || buildList.empty()) {
    PrintFaults(*library, std::cerr);
    if (buildList.empty()) std::cerr << "runner: no scenes in " << library->Root().string() << "\n";
    return 2;
  }

  std::optional<app::Script> script;
  if (!options.script.empty() && !(script = LoadScript(options.script))) return 2;

  engine::HostOptions hostOptions;
  hostOptions.saveDir =
      options.saveDir.empty() ? DefaultSaveDir() : std::filesystem::path(options.saveDir);
  hostOptions.seed = options.seed;
  hostOptions.analyticsFile = true;
  hostOptions.printCommits = options.printCommits;
  const StderrLog stderrLog;
  // The host outlives the window, which draws it until it goes.
  std::unique_ptr<engine::Host> host;
  std::unique_ptr<engine::Video> window;
  try {
    window = OpenWindow(options, hostOptions);
  } catch (const engine::WindowError& e) {
    std::cerr << "runner: cannot open a window (" << e.what()
              << "); set DISPLAY or WAYLAND_DISPLAY, or run with --headless\n";
    return 1;
  }
  if (window && !options.headless) {
    hostOptions.screenWidth = window->DrawableWidth();
    hostOptions.screenHeight = window->DrawableHeight();
  }
  try {
    host = std::make_unique<engine::Host>(hostOptions);
  } catch (const engine::PrefsError& e) {
    std::cerr << "runner: " << e.what() << "\n";
    return 2;
  }
  host->world().Service<engine::Resources>().Library(library.get());
#ifdef __EMSCRIPTEN__
  browserHost = host.get();
#endif
  // Headless runs record sounds without asking the system for a sound card.
  host->world().Service<engine::AudioDevice>().Open(
      options.headless ? engine::AudioOutput::Null : engine::AudioOutput::Default);
  if (window) {
    try {
      window->Start(host->world(),
                    engine::WindowHostOptions{options.screenshot, options.atFrame,
                                              !options.headless, options.frameStats});
    } catch (const std::runtime_error& e) {
      std::cerr << "runner: cannot draw: " << e.what() << "\n";
      return 1;
    }
  }
  host->Start(std::move(buildList));

  if (script) {
    app::ScriptRunner runner(*host, options.script,
                             [&](const std::string& file) { return WriteState(*host, file); });
    if (std::string fault = runner.Run(*script); !fault.empty()) {
      std::cerr << fault << "\n";
      return 2;
    }
  }
  // --frames and --seconds count from the start, script included; a screenshot alone ends the
  // run at its frame; otherwise a script ends it, or the game quitting does.
  const long elapsed = host->world().time().FrameCount();
  std::optional<long> frames;
  if (options.frames)
    frames = *options.frames - elapsed;
  else if (options.seconds)
    frames = host->FramesFor(*options.seconds) - elapsed;
  else if (!options.screenshot.empty())
    frames = options.atFrame - elapsed;
  else if (script)
    frames = 0;
  std::unique_ptr<app::AutoplayBot> bot;
  if (options.autoplay) bot = std::make_unique<app::AutoplayBot>(*host);
  const auto input = [bot = bot.get()] {
    if (bot) bot->Step();
  };
  if (!options.headless) {
    window->Run(frames, input);
  } else {
    for (long i = 0; (!frames || i < *frames) && !host->world().application().QuitRequested();
         ++i) {
      input();
      host->Frame();
    }
  }

  if (options.frameStats) std::cout << window->StatsSummary() << "\n";
  if (!options.screenshot.empty() && !window->ScreenshotWritten()) {
    std::cerr << "runner: no screenshot written to " << options.screenshot
              << " (the run ended before frame " << options.atFrame
              << ", or the file cannot be written)\n";
    return 1;
  }
  if (!options.dumpState.empty() && !WriteState(*host, options.dumpState)) {
    std::cerr << "runner: cannot write " << options.dumpState << "\n";
    return 1;
  }
  window.reset();
  if (const std::vector<std::string> lost = host->Finish(); !lost.empty()) {
    std::cerr << "runner: could not save '" << engine::Printable(host->prefs().FilePath().string())
              << "' (" << engine::Printable(host->prefs().Failure()) << "); lost the changes to:";
    for (size_t i = 0; i < lost.size(); ++i)
      std::cerr << (i ? ", " : " ") << engine::Printable(lost[i]);
    std::cerr << "\n";
    return 3;
  }
  return 0;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// The state (as --dump-state writes it) for the page's scripts and the browser test:
// Module.ccall("runner_state", "string"). Empty before the game has started.
extern "C" EMSCRIPTEN_KEEPALIVE const char* runner_state() {
  static std::string text;
  text = browserHost ? app::StateDump(*browserHost)
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                     : std::string();
  return text.c_str();
}
#endif

int main(int argc, char** argv) {
  const app::ParseResult parsed = app::ParseOptions(argc, argv);
  if (parsed.action == app::ParseResult::Action::Exit) return parsed.exitCode;
  try {
    return Run(parsed.options);
  } catch (const std::exception& e) {
    std::cerr << "runner: internal error: " << e.what() << "\n";
    return 1;
  }
}
