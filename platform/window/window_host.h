// Runs a world in a window in real time: events, the world's frame with the real time elapsed
// (the world caps it), drawing in the world's render phase, the swap, and pacing to the
// target frame rate (vertical sync where the display has it, sleeping where it has not).
//
// Drawing is a render-phase system of the world, so every frame drawn is one the world ran,
// whoever runs it: Run() in real time, or a fixed-step host (a script, or a headless run that
// only wants a screenshot, where nothing is drawn but the screenshot's frame).
//
//   engine::Window window({});
//   engine::WindowHost play(host.world(), window, {});
//   play.Run(std::nullopt);   // until Escape or the window closes
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/render/renderer.h"
#include "platform/window/frame_stats.h"
#include "platform/window/video.h"
#include "platform/window/window.h"

namespace engine {

class WindowHost {
 public:
  // Makes the renderer in the window's context; throws RenderError when it cannot start.
  WindowHost(World& world, Window& window, WindowHostOptions options);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Plays in real time until the game quits (Escape, the window closed) or, with a count,
  // until that many more frames have run. beforeFrame gives more input (a bot's) each frame.
  void Run(std::optional<long> frames, const std::function<void()>& beforeFrame = {});
  // The screenshot was asked for, drawn and written.
  bool ScreenshotWritten() const { return screenshotWritten_; }
  const FrameStats& Stats() const { return stats_; }

 private:
  using Clock = std::chrono::steady_clock;
  void Draw();

  World& world_;
  Window& window_;
  WindowHostOptions options_;
  Renderer renderer_;
  int systemId_;
  bool screenshotWritten_ = false;
  bool shown_ = false;      // a frame has been presented
  bool warmingUp_ = false;  // ways of drawing are left to warm up between frames
  FrameStats stats_;
  FramePhases phases_;  // this frame's, as Draw() timed them
};

}  // namespace engine
