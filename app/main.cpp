// The runner program: plays the game from the player's save, or headless for tests and bots.
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/code_scenes.h"
#include "app/options.h"
#include "app/state_dump.h"
#include "platform/host/host.h"

namespace {

std::filesystem::path DefaultSaveDir() {
  char* path = SDL_GetPrefPath("RunnerStudio", "runner");
  if (!path) return std::filesystem::current_path() / "save";
  std::filesystem::path dir(path);
  SDL_free(path);
  return dir;
}

int Run(const app::Options& options) {
  engine::HostOptions hostOptions;
  hostOptions.saveDir =
      options.saveDir.empty() ? DefaultSaveDir() : std::filesystem::path(options.saveDir);
  hostOptions.seed = options.seed;
  hostOptions.analyticsFile = true;
  std::unique_ptr<engine::Host> host;
  try {
    host = std::make_unique<engine::Host>(hostOptions);
  } catch (const engine::PrefsError& e) {
    std::cerr << "runner: " << e.what() << "\n";
    return 2;
  }
  if (!options.headless) engine::Log::Info("No window in this build yet: running headless");
  host->Start(app::CodeBuildList());

  if (options.frames)
    host->RunFrames(*options.frames);
  else if (options.seconds)
    host->RunSeconds(*options.seconds);
  else
    while (!host->world().application().QuitRequested()) host->Frame();

  if (!options.dumpState.empty()) {
    std::ofstream out(options.dumpState);
    out << app::StateDump(*host).dump(2) << "\n";
    if (!out) {
      std::cerr << "runner: cannot write " << options.dumpState << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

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
