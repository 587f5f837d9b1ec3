// The game's window: SDL2 with an OpenGL 3.3 core context (or GLES 3.0, as phones and browsers
// have) through libepoxy, vertical sync on. Its event pump turns the mouse and touch screens into
// fingers for the touch library and quits on Escape or when the window closes.
//
//   engine::Window window({.width = 540, .height = 960});
//   window.PumpEvents(world);   // every frame, before the world's frame
//
// Screen pixels (what the game sees) have their origin at the bottom-left corner of the area
// the frame is shown in; the window's own coordinates start top-left.
#pragma once

#include <SDL.h>

#include <utility>
#include <vector>

#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "platform/window/video.h"

namespace engine {

class Window {
 public:
  // Throws WindowError with SDL's reason when there is no display or no GL 3.3 / GLES 3.0.
  explicit Window(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The window's framebuffer at its size in pixels.
  RenderTarget Target() const;
  bool IsGles() const { return gles_; }
  // For tools that draw their own panels in the window (the level editor's).
  SDL_Window* Handle() const { return window_; }
  SDL_GLContext Context() const { return context_; }
  // Fits the world's screen to the window, then hands the waiting events on: the mouse as
  // finger 0, touch fingers as the lowest ids free, Escape (or a phone's back key) and closing
  // the window as Application::Quit.
  void PumpEvents(World& world);
  void Swap();

 private:
  // A position in window coordinates (top-left origin) in the world's screen pixels.
  Vec2 ToScreen(World& world, float windowX, float windowY) const;
  int FingerId(SDL_FingerID finger, bool take);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool gles_ = false;
  // The mouse button holding finger 0 down, or 0.
  Uint8 mouseButton_ = 0;
  // Touch fingers held, with the ids the touch library knows them by.
  std::vector<std::pair<SDL_FingerID, int>> fingers_;
  // In a page: the most rows the canvas is given (PageCanvasSize), 0 until the game lowers its
  // render resolution.
  int maxCanvasRows_ = 0;
};

struct CanvasSize {
  int width = 0;
  int height = 0;
};
// The size of a page's canvas in pixels: as many as the device has for it (full, its size on
// the page times the device's pixel ratio), but once the game has lowered its render resolution
// below that, no more rows than it renders, so the browser scales the picture up rather than
// the game drawing it scaled into a larger canvas. maxRows keeps that limit from then on, as
// the render resolution follows the canvas afterwards.
CanvasSize PageCanvasSize(const Screen& screen, CanvasSize full, int& maxRows);

// Sizes the world's screen for a window's drawable area: while the render resolution follows
// the screen (equal to it), both take the whole window; once the game has set another render
// resolution, the screen is the letterboxed area of those proportions inside the window.
void FitScreen(Screen& screen, int drawableWidth, int drawableHeight);
// A point of the drawable area (pixels, top-left origin) in screen pixels (bottom-left origin
// of the letterboxed area).
Vec2 DrawableToScreen(const Screen& screen, int drawableWidth, int drawableHeight, Vec2 point);

}  // namespace engine
