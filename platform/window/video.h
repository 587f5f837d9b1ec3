// The window with its drawing, as the program sees it: no SDL, GL or font library in sight.
// The program is built without them; they come in a module of their own (runner_video.so beside
// the program), loaded only when a window or a screenshot is wanted, so a headless run never maps
// SDL's video, audio server and X11 libraries, nor GL's and the fonts'. In the browser the module
// is part of the page.
//
//   std::unique_ptr<engine::Video> video = engine::OpenVideo(programDir, {});
//   video->Start(host.world(), {});   // draws in the world's render phase from now on
//   video->Run(std::nullopt);         // until Escape or the window closes
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

class World;

// No window could be made: no display, no usable GL, no video module.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  std::string title = "Runner";
  int width = 540;
  int height = 960;
  // SDL's offscreen video driver: GL without any display or X server (screenshots of headless
  // runs, tests). Without it SDL picks the driver, SDL_VIDEODRIVER included.
  bool offscreen = false;
  // Ask for GLES 3.0 before desktop GL 3.3 core.
  bool preferGles = false;
};

struct WindowHostOptions {
  // Writes the frame numbered screenshotFrame (the first frame is 1) to this PNG file, once
  // drawn and before the swap; empty: no screenshot.
  std::filesystem::path screenshot;
  long screenshotFrame = 1;
  // Draw and swap every frame; off, only the screenshot's frame is drawn (headless runs).
  bool present = true;
  // Wait for the GPU to finish each frame and keep its time (software GL defers its work, so
  // without this a frame looks nearly free).
  bool measure = false;
};

// An open window (engine::Window) and, once started, the engine::WindowHost that draws a world
// in it.
class Video {
 public:
  virtual ~Video() = default;
  // The window's drawable area in pixels.
  virtual int DrawableWidth() const = 0;
  virtual int DrawableHeight() const = 0;
  // Makes the renderer and draws the world from its next frame on; throws std::runtime_error
  // saying why when the renderer cannot start (a shader, the font).
  virtual void Start(World& world, const WindowHostOptions& options) = 0;
  // After Start: plays in real time (engine::WindowHost::Run).
  virtual void Run(std::optional<long> frames, const std::function<void()>& beforeFrame) = 0;
  virtual bool ScreenshotWritten() const = 0;
  // The frame statistics of a measured run: the whole frame's work (end step and swap
  // included) with its median, P99 and max, the slowest frames named by their notes.
  virtual std::string StatsSummary() const = 0;
};

// A function of a module beside the program (runner_video.so, runner_editor.so), the module
// loaded once and kept; throws WindowError saying why when it cannot be had.
void* ModuleFunction(const std::filesystem::path& moduleDir, const std::string& module,
                     const char* function);

// Opens the window, loading the video module from moduleDir first (in the browser it is built
// in); throws WindowError when the module cannot be loaded or the window cannot be opened.
std::unique_ptr<Video> OpenVideo(const std::filesystem::path& moduleDir,
                                 const WindowOptions& options);

}  // namespace engine

// The module's one entry point, found by name: a new Video for the options; throws WindowError.
extern "C" engine::Video* runner_open_video(const engine::WindowOptions& options);
