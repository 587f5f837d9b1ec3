// The runner program: plays the game from the player's save in a window, or headless for tests
// and bots. A headless run touches no video or GL unless it is asked for a screenshot; then it
// draws that one frame offscreen (SDL's offscreen driver, no display needed). Built for the
// browser it plays in the page's canvas, with the save in the page's persistent storage.
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/autoplay.h"
#include "app/options.h"
#include "app/script_runner.h"
#include "app/state_dump.h"
#include "game/game_types.h"
#include "platform/audio/audio_device.h"
#include "platform/content/content_library.h"
#include "platform/content/engine_types.h"
#include "platform/host/host.h"
#include "platform/window/window_host.h"

namespace {

#ifdef __EMSCRIPTEN__
// The page's game, for runner_state.
engine::Host* browserHost = nullptr;
#endif

std::filesystem::path BesideProgram(const char* name) {
  char* base = SDL_GetBasePath();
  std::filesystem::path dir = base ? std::filesystem::path(base) : std::filesystem::current_path();
  SDL_free(base);
  return dir / name;
}

std::filesystem::path DefaultSaveDir() {
#ifdef __EMSCRIPTEN__
  // The folder the page keeps in IndexedDB (web/glue.js mounts it before the program starts).
  return "/save";
#else
  char* path = SDL_GetPrefPath("RunnerStudio", "runner");
  if (!path) return std::filesystem::current_path() / "save";
  std::filesystem::path dir(path);
  SDL_free(path);
  return dir;
#endif
}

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
std::unique_ptr<engine::Window> OpenWindow(const app::Options& options,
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
  return std::make_unique<engine::Window>(windowOptions);
}

bool WriteState(engine::Host& host, const std::string& file) {
  std::ofstream out(file);
  out << app::StateDump(host).dump(2) << "\n";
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
      options.contentDir.empty() ? BesideProgram("content")
                                 : std::filesystem::path(options.contentDir));
  if (options.checkContent) return CheckContent(*library);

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
  std::unique_ptr<engine::Window> window;
  try {
    window = OpenWindow(options, hostOptions);
  } catch (const engine::WindowError& e) {
    std::cerr << "runner: cannot open a window (" << e.what()
              << "); set DISPLAY or WAYLAND_DISPLAY, or run with --headless\n";
    return 1;
  }
  if (window && !options.headless) {
    const engine::RenderTarget drawable = window->Target();
    hostOptions.screenWidth = drawable.width;
    hostOptions.screenHeight = drawable.height;
  }
  std::unique_ptr<engine::Host> host;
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
  std::unique_ptr<engine::WindowHost> play;
  if (window) {
    try {
      play = std::make_unique<engine::WindowHost>(
          host->world(), *window,
          engine::WindowHostOptions{options.screenshot, options.atFrame, !options.headless,
                                    options.frameStats});
    } catch (const engine::RenderError& e) {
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
    play->Run(frames, input);
  } else {
    for (long i = 0; (!frames || i < *frames) && !host->world().application().QuitRequested();
         ++i) {
      input();
      host->Frame();
    }
  }

  if (options.frameStats) std::cout << play->Stats().Summary() << "\n";
  if (!options.screenshot.empty() && !play->ScreenshotWritten()) {
    std::cerr << "runner: no screenshot written to " << options.screenshot
              << " (the run ended before frame " << options.atFrame
              << ", or the file cannot be written)\n";
    return 1;
  }
  if (!options.dumpState.empty() && !WriteState(*host, options.dumpState)) {
    std::cerr << "runner: cannot write " << options.dumpState << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// The state (as --dump-state writes it) for the page's scripts and the browser test:
// Module.ccall("runner_state", "string"). Empty before the game has started.
extern "C" EMSCRIPTEN_KEEPALIVE const char* runner_state() {
  static std::string text;
  text = browserHost ? app::StateDump(*browserHost).dump() : std::string();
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
