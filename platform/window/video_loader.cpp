/*
 * Opens the video window through a shared module found at run time, or by a direct call in the
 * browser, where the entry point is linked in.
 */
#include <map>
#include <memory>
#include <string>

#include "platform/window/video.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine {

#ifndef __EMSCRIPTEN__
void* ModuleFunction(const std::filesystem::path& moduleDir, const std::string& module,
                     const char* function) {
  // Loaded once and kept: SDL's and the GL driver's exit handlers live in them.
  static std::map<std::string, void*> modules;
  static std::map<std::string, std::string> failures;
  // A null handle marks a module not loaded. The key is the name alone, so moduleDir counts only
  // until the module has loaded or failed; a failure is remembered and thrown again.
  void*& handle = modules[module];
  if (!handle && !failures.contains(module)) {
    const std::filesystem::path file = moduleDir / module;
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) failures[module] = dlerror();
  }
  if (!handle) throw WindowError("no module " + module + ": " + failures[module]);
  void* found = dlsym(handle, function);
  if (!found) throw WindowError("no module " + module + ": " + function + " is missing");
  return found;
}
#endif

std::unique_ptr<Video> OpenVideo([[maybe_unused]] const std::filesystem::path& moduleDir,
                                 const WindowOptions& options) {
#ifdef __EMSCRIPTEN__
  return std::unique_ptr<Video>(runner_open_video(options));
#else
  using Entry = Video* (*)(const WindowOptions&);
  // dlsym gives an untyped pointer, so Entry must match runner_open_video's declaration exactly.
  const auto open =
      reinterpret_cast<Entry>(ModuleFunction(moduleDir, "runner_video.so", "runner_open_video"));
  return std::unique_ptr<Video>(open(options));
#endif
}

}  // namespace engine
