// Facts about the device and the application: the screen, the render resolution, the runtime
// platform, quitting.
#pragma once

#include <string_view>

namespace engine {

// Our own identifiers for where the game runs.
enum class RuntimePlatform {
  LinuxPlayer,
  WindowsPlayer,
  OSXPlayer,
  Android,
  IPhonePlayer,
  WebGLPlayer
};

std::string_view RuntimePlatformName(RuntimePlatform platform);

enum class FullScreenMode {
  ExclusiveFullScreen = 0,
  FullScreenWindow = 1,
  MaximizedWindow = 2,
  Windowed = 3
};

class Screen {
 public:
  // The screen (or window) in pixels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The size the scene is drawn at before it is scaled to the window.
  int RenderWidth() const { return renderWidth_; }
  int RenderHeight() const { return renderHeight_; }
  FullScreenMode Mode() const { return mode_; }
  void SetResolution(int width, int height, FullScreenMode mode) {
    renderWidth_ = width;
    renderHeight_ = height;
    mode_ = mode;
  }
  // Set by the host when the window (or the headless screen) changes size.
  void SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
    if (renderWidth_ == 0) SetResolution(width, height, mode_);
  }
  // The pixels at the top and the bottom that a notch or a home bar may cover: what the layout
  // keeps its controls out of. Given by the platform, or by the command line.
  int SafeTop() const { return safeTop_; }
  int SafeBottom() const { return safeBottom_; }
  void SetSafeArea(int top, int bottom) {
    safeTop_ = top;
    safeBottom_ = bottom;
  }

 private:
  int width_ = 1080;
  int height_ = 1920;
  int renderWidth_ = 0;
  int renderHeight_ = 0;
  int safeTop_ = 0;
  int safeBottom_ = 0;
  FullScreenMode mode_ = FullScreenMode::Windowed;
};

class Application {
 public:
  RuntimePlatform Platform() const { return platform_; }
  void Platform(RuntimePlatform platform) { platform_ = platform; }
  // Asks the host to end the run after this frame.
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

 private:
  RuntimePlatform platform_ = RuntimePlatform::LinuxPlayer;
  bool quitRequested_ = false;
};

}  // namespace engine
