// Fuzzes the content loader: any bytes as a scene file must give fault lines or a scene that
// loads and runs a few frames, never a crash. Seeded with the shipped scenes and templates.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "game/game_types.h"
#include "platform/audio/audio_device.h"
#include "platform/content/content_library.h"
#include "platform/content/engine_types.h"
#include "platform/core/log.h"
#include "platform/host/host.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    engine::RegisterEngineTypes(engine::Registry::Global());
    game::RegisterGameTypes(engine::Registry::Global());
    const auto dir = std::filesystem::temp_directory_path() /
                     ("runner-content-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "resources");
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/a.json"]})";
    return dir;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = Folder();
  std::ofstream(dir / "scenes" / "a.json", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  engine::LogRecorder quiet;
  engine::ContentLibrary library(dir);
  // The program's start: every check first, and only content without a fault is played.
  library.CheckAll();
  if (!library.Faults().empty()) return 0;
  auto list = library.LoadBuildList();
  if (!library.Faults().empty() || list.empty()) return 0;
  engine::HostOptions options;
  options.saveDir = dir / "save";
  engine::Host host(options);
  host.world().Service<engine::Resources>().Library(&library);
  host.world().Service<engine::AudioDevice>().Open(engine::AudioOutput::Null);
  host.Start(std::move(list));
  host.RunFrames(3);
  return 0;
}
