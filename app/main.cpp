// The runner program: plays the game from the player's save in a window, or headless for tests
// and bots. A headless run touches no video or GL unless it is asked for a screenshot; then it
// draws that one frame offscreen (SDL's offscreen driver, no display needed). Built for the
// browser it plays in the page's canvas, with the save in the page's persistent storage.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "app/autoplay.h"
#include "app/content_reload.h"
#ifdef RUNNER_EDITOR
#include "app/edit_command.h"
#include "app/level_generator.h"
#endif
#include "app/options.h"
#include "app/script_runner.h"
#include "app/state_dump.h"
#include "game/flow/manager.h"
#include "game/game_types.h"
#include "platform/audio/audio_device.h"
#include "platform/content/content_library.h"
#include "platform/content/engine_types.h"
#include "platform/content/schema.h"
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
  for (const std::string& fault : library.Faults()) out << engine::Printable(fault) << "\n";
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
std::unique_ptr<engine::Video> MakeWindow(const app::Options& options,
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
  } else if (options.screenWidth) {
    windowOptions.width = *options.screenWidth;
    windowOptions.height = *options.screenHeight;
  }
  return engine::OpenVideo(ProgramDir(), windowOptions);
}

// Whether the file can be written, found out without making it.
bool Writable(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec))
    return !std::filesystem::is_directory(file, ec) && ::access(file.c_str(), W_OK) == 0;
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  return std::filesystem::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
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
    if (!in) std::cerr << "runner: cannot read " << engine::Printable(file) << "\n";
    for (const std::string& fault : script.faults) std::cerr << engine::Printable(fault) << "\n";
    return std::nullopt;
  }
  return script;
}

// One run of the program, step by step; each step that can end the run early returns the exit
// code to end it with. On the heap: in a browser the frames run after Run has given its stack
// back.
class Program {
 public:
  using Stop = std::optional<int>;

  explicit Program(app::Options options)
      : options_(std::move(options)),
        library_(options_.contentDir.empty() ? ProgramDir() / "content"
                                             : std::filesystem::path(options_.contentDir)) {}

  engine::ContentLibrary& Library() { return library_; }

#ifdef RUNNER_EDITOR
  // The level editor or the level generator, in place of play.
  Stop RunTool() {
    if (!options_.edit.empty()) return app::RunEditor(options_, library_, ProgramDir());
    if (options_.generateLevels <= 0) return std::nullopt;
    return app::GenerateLevels(
        library_.Root(),
        {.count = options_.generateLevels,
         .seed = options_.seed,
         .outDir = options_.levelsOut.empty() ? library_.Root() / "scenes/generated"
                                              : std::filesystem::path(options_.levelsOut)});
  }
#endif

  // Content that fails the check is never played: the same check as --check-content, first,
  // unless it was checked when it was packaged.
  Stop LoadBuildList() {
    if (options_.contentChecked)
      library_.AssumeChecked();
    else
      library_.CheckAll();
    if (library_.Faults().empty()) buildList_ = library_.LoadBuildList();
    if (library_.Faults().empty() && !buildList_.empty()) return std::nullopt;
    PrintFaults(library_, std::cerr);
    if (library_.Faults().empty())
      std::cerr << "runner: no scenes in " << engine::Printable(library_.Root().string()) << "\n";
    return 2;
  }

  Stop ReadScript() {
    if (options_.script.empty()) return std::nullopt;
    script_ = LoadScript(options_.script);
    return script_ ? Stop() : Stop(2);
  }

  // An unwritable --dump-state is refused before the run rather than after it.
  Stop CheckDumpState() const {
    if (options_.dumpState.empty() || Writable(options_.dumpState)) return std::nullopt;
    std::cerr << "runner: cannot write --dump-state " << engine::Printable(options_.dumpState)
              << "\n";
    return 2;
  }

  // From here on the log's warnings and errors reach stderr too.
  void StartLog() {
    log_.emplace();
  }

  Stop OpenWindow() {
    hostOptions_.saveDir =
        options_.saveDir.empty() ? DefaultSaveDir() : std::filesystem::path(options_.saveDir);
    hostOptions_.seed = options_.seed;
    hostOptions_.analyticsFile = true;
    hostOptions_.printCommits = options_.printCommits;
    hostOptions_.screenWidth = options_.screenWidth.value_or(hostOptions_.screenWidth);
    hostOptions_.screenHeight = options_.screenHeight.value_or(hostOptions_.screenHeight);
    hostOptions_.safeTop = options_.safeTop;
    hostOptions_.safeBottom = options_.safeBottom;
    try {
      window_ = MakeWindow(options_, hostOptions_);
    } catch (const engine::WindowError& e) {
      std::cerr << "runner: cannot open a window (" << e.what()
                << "); set DISPLAY or WAYLAND_DISPLAY, or run with --headless\n";
      return 1;
    }
    if (window_ && !options_.headless) {
      hostOptions_.screenWidth = window_->DrawableWidth();
      hostOptions_.screenHeight = window_->DrawableHeight();
    }
    return std::nullopt;
  }

  Stop MakeHost() {
    try {
      host_ = std::make_unique<engine::Host>(hostOptions_);
    } catch (const engine::PrefsError& e) {
      std::cerr << "runner: " << engine::Printable(e.what()) << "\n";
      return 2;
    }
    host_->world().Service<engine::Resources>().Library(&library_);
#ifdef __EMSCRIPTEN__
    browserHost = host_.get();
#endif
    // Headless runs record sounds without asking the system for a sound card.
    host_->world().Service<engine::AudioDevice>().Open(
        options_.headless ? engine::AudioOutput::Null : engine::AudioOutput::Default);
    return std::nullopt;
  }

  Stop StartDrawing() {
    if (!window_) return std::nullopt;
    try {
      window_->Start(host_->world(),
                     engine::WindowHostOptions{options_.screenshot, options_.atFrame,
                                               !options_.headless, options_.frameStats});
    } catch (const std::runtime_error& e) {
      std::cerr << "runner: cannot draw: " << e.what() << "\n";
      return 1;
    }
    return std::nullopt;
  }

  void StartGame() {
    host_->Start(std::move(buildList_));
    if (options_.watch)
      reload_ = std::make_unique<app::ContentReload>(host_->world(), library_, std::cerr);
  }

  Stop RunScript() {
    if (!script_) return std::nullopt;
    std::optional<long> lastFrame;
    if (options_.frames) lastFrame = *options_.frames;
    if (options_.seconds) lastFrame = host_->FramesFor(*options_.seconds);
    app::ScriptRunner runner(
        *host_, options_.script,
        [this](const std::string& file) { return WriteState(*host_, file); }, lastFrame);
    if (std::string fault = runner.Run(*script_); !fault.empty()) {
      std::cerr << engine::Printable(fault) << "\n";
      return 2;
    }
    return std::nullopt;
  }

  void Play() {
    const std::optional<long> frames = FramesLeft();
    if (options_.autoplay) bot_ = std::make_unique<app::AutoplayBot>(*host_);
    const auto input = [bot = bot_.get()] {
      if (bot) bot->Step();
    };
    if (!options_.headless) {
      window_->Run(frames, input);
      return;
    }
    // Watching, a headless run keeps to real time, so there is time to change files while it
    // runs; otherwise it runs as fast as it can.
    const auto frameTime = std::chrono::duration<double>(hostOptions_.frameTime);
    auto next = std::chrono::steady_clock::now();
    for (long i = 0; (!frames || i < *frames) && !host_->world().application().QuitRequested();
         ++i) {
      input();
      host_->Frame();
      if (!reload_) continue;
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
      std::this_thread::sleep_until(next);
    }
  }

  // What the run leaves behind: the frame statistics, the screenshot, the state.
  int Finish() {
    if (options_.frameStats) std::cout << window_->StatsSummary() << "\n";
    if (!options_.screenshot.empty() && !window_->ScreenshotWritten()) {
      std::cerr << "runner: no screenshot written to " << engine::Printable(options_.screenshot)
                << " (the run ended before frame " << options_.atFrame
                << ", or the file cannot be written)\n";
      return 1;
    }
    if (!options_.dumpState.empty() && !WriteState(*host_, options_.dumpState)) {
      std::cerr << "runner: cannot write " << engine::Printable(options_.dumpState) << "\n";
      return 1;
    }
    window_.reset();
    if (const std::vector<std::string> lost = host_->Finish(); !lost.empty()) {
      std::cerr << "runner: could not save '"
                << engine::Printable(host_->prefs().FilePath().string()) << "' ("
                << engine::Printable(host_->prefs().Failure()) << "); lost the changes to:";
      for (size_t i = 0; i < lost.size(); ++i)
        std::cerr << (i ? ", " : " ") << engine::Printable(lost[i]);
      std::cerr << "\n";
      return 3;
    }
    return 0;
  }

 private:
  // --frames and --seconds count from the start, script included; a screenshot alone ends the
  // run at its frame; otherwise a script ends it, or the game quitting does.
  std::optional<long> FramesLeft() const {
    const long elapsed = host_->world().time().FrameCount();
    if (options_.frames) return *options_.frames - elapsed;
    if (options_.seconds) return host_->FramesFor(*options_.seconds) - elapsed;
    if (!options_.screenshot.empty()) return options_.atFrame - elapsed;
    if (script_) return 0;
    return std::nullopt;
  }

  const app::Options options_;
  engine::ContentLibrary library_;
  std::vector<engine::SceneEntry> buildList_;
  std::optional<app::Script> script_;
  engine::HostOptions hostOptions_;
  // The content loaded again while playing; it outlives the world made from it.
  std::unique_ptr<app::ContentReload> reload_;
  // The host outlives the window, which draws it until it goes.
  std::unique_ptr<engine::Host> host_;
  std::unique_ptr<engine::Video> window_;
  std::unique_ptr<app::AutoplayBot> bot_;
  // Last, so it goes first: what the rest logs as it goes is not printed.
  std::optional<StderrLog> log_;
};

int Run(const app::Options& options) {
  engine::RegisterEngineTypes(engine::Registry::Global());
  game::RegisterGameTypes(engine::Registry::Global());
  if (options.printSchema) {
    std::cout << engine::ContentSchema(engine::Registry::Global()).dump(1) << "\n";
    return 0;
  }
  auto program = std::make_unique<Program>(options);
  if (options.checkContent) return CheckContent(program->Library());
#ifdef RUNNER_EDITOR
  if (Program::Stop stop = program->RunTool()) return *stop;
#endif
  if (Program::Stop stop = program->LoadBuildList()) return *stop;
  if (Program::Stop stop = program->ReadScript()) return *stop;
  if (Program::Stop stop = program->CheckDumpState()) return *stop;
  program->StartLog();
  if (Program::Stop stop = program->OpenWindow()) return *stop;
  if (Program::Stop stop = program->MakeHost()) return *stop;
  if (Program::Stop stop = program->StartDrawing()) return *stop;
  program->StartGame();
  if (Program::Stop stop = program->RunScript()) return *stop;
  program->Play();
#ifdef __EMSCRIPTEN__
  // In a page the browser calls the frames from now on, after main has returned: the program
  // lives as long as the page.
  static std::unique_ptr<Program> page;
  page = std::move(program);
  return 0;
#else
  return program->Finish();
#endif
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

#ifdef __EMSCRIPTEN__
// The strips a notch and a home bar cover, in the canvas's pixels, from the page's
// env(safe-area-inset-*): Module.ccall("runner_safe_area", null, ["number", "number"], [t, b]).
extern "C" EMSCRIPTEN_KEEPALIVE void runner_safe_area(int top, int bottom) {
  if (browserHost) browserHost->world().screen().SetSafeArea(std::max(top, 0), std::max(bottom, 0));
}
#endif

int main(int argc, char** argv) {
  const app::ParseResult parsed = app::ParseOptions(argc, argv);
  if (parsed.action == app::ParseResult::Action::Exit) return parsed.exitCode;
  try {
    return Run(parsed.options);
  } catch (const game::MissingManager& e) {
    // Content that reached the world without its checks.
    std::cerr << "runner: " << engine::Printable(e.what()) << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "runner: internal error: " << engine::Printable(e.what()) << "\n";
    return 1;
  }
}
