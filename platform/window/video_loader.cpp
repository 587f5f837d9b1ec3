#include <memory>

#include "platform/window/video.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine {

std::unique_ptr<Video> OpenVideo([[maybe_unused]] const std::filesystem::path& moduleDir,
                                 const WindowOptions& options) {
#ifdef __EMSCRIPTEN__
  return std::unique_ptr<Video>(runner_open_video(options));
#else
  // Loaded once and kept: SDL's and the GL driver's exit handlers live in it.
  static void* module = nullptr;
  static std::string failure;
  if (!module && failure.empty()) {
    const std::filesystem::path file = moduleDir / "runner_video.so";
    module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) failure = dlerror();
  }
  if (!module) throw WindowError("no video module: " + failure);
  using Entry = Video* (*)(const WindowOptions&);
  const auto open = reinterpret_cast<Entry>(dlsym(module, "runner_open_video"));
  if (!open) throw WindowError("no video module: runner_open_video is missing");
  return std::unique_ptr<Video>(open(options));
#endif
}

}  // namespace engine
