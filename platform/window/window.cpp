/*
 * Opens an SDL window with a GL context, keeps the world's screen fitted to it and feeds its input
 * to the game. The constructor tries two kinds of GL in turn and either leaves a working window
 * and context or throws. On each pump the screen is fitted first and the events are read
 * afterwards, because positions are converted with the screen's current size. A position goes from
 * window points to drawable pixels, and from there to the screen's own pixels with the vertical
 * axis turned over.
 */
#include "platform/window/window.h"

#include <epoxy/gl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/input/touch.h"
#include "platform/render/viewport.h"

namespace engine {

namespace {

struct GlAttempt {
  bool gles;
  int major, minor;
};

// Call this straight after the failing SDL call, since a later one may replace the error text.
std::string SdlError(const char* what) {
  return std::string(what) + ": " + SDL_GetError();
}

Viewport Shown(const Screen& screen, int drawableWidth, int drawableHeight) {
  return Letterbox(screen.RenderWidth(), screen.RenderHeight(), drawableWidth, drawableHeight);
}

}  // namespace

void FitScreen(Screen& screen, int drawableWidth, int drawableHeight) {
  if (drawableWidth <= 0 || drawableHeight <= 0) return;  // minimised
  // Equal sizes are the only sign that the game has not chosen a resolution of its own. Both are
  // set to the same size below, so the next call follows the window again.
  const bool following =
      screen.RenderWidth() == screen.Width() && screen.RenderHeight() == screen.Height();
  if (following) {
    screen.SetResolution(drawableWidth, drawableHeight, screen.Mode());
    screen.SetScreenSize(drawableWidth, drawableHeight);
    return;
  }
  // A 1080 x 1920 render size in a 1000 x 960 drawable gives a 540 x 960 screen; the render size
  // itself is left alone.
  const Viewport v = Shown(screen, drawableWidth, drawableHeight);
  screen.SetScreenSize(v.width, v.height);
}

CanvasSize PageCanvasSize(const Screen& screen, CanvasSize full, int& maxRows) {
  // The limit is taken once, while maxRows is still 0, and this function never changes it
  // afterwards.
  if (maxRows == 0 && screen.Mode() == FullScreenMode::FullScreenWindow &&
      screen.RenderHeight() > 0 && screen.RenderHeight() < full.height)
    maxRows = screen.RenderHeight();
  if (maxRows == 0 || full.height <= maxRows) return full;
  // A full size of 1080 x 2400 with a limit of 1200 rows gives a scale of 0.5 and a canvas of 540
  // x 1200. The width stays at least one pixel.
  const double scale = static_cast<double>(maxRows) / full.height;
  return {std::max(1, static_cast<int>(std::lround(full.width * scale))), maxRows};
}

Vec2 DrawableToScreen(const Screen& screen, int drawableWidth, int drawableHeight, Vec2 point) {
  const Viewport v = Shown(screen, drawableWidth, drawableHeight);
  // The vertical flip comes before v.y is taken off, as v.y counts from the bottom. With v at
  // (230, 0) sized 540 x 960 in a 1000 x 960 drawable, the point (500, 0) becomes (270, 960).
  // Points in the bars fall outside the screen's range and are not clamped.
  const Vec2 inside(point.x - static_cast<float>(v.x),
                    static_cast<float>(drawableHeight) - point.y - static_cast<float>(v.y));
  return inside *
         Vec2(static_cast<float>(screen.Width()) / static_cast<float>(std::max(v.width, 1)),
              static_cast<float>(screen.Height()) / static_cast<float>(std::max(v.height, 1)));
}

Window::Window(const WindowOptions& options) {
  // Override priority makes this win over SDL_VIDEODRIVER. Like the hints below, it has to be set
  // before the video subsystem starts.
  if (options.offscreen)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  // Mouse and touch each arrive once, as themselves.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#if defined(__linux__) && !defined(__ANDROID__)
  // Without either variable SDL would try Wayland (which complains on stderr) and then settle
  // for an offscreen window nobody sees; a console can still name a driver itself.
  if (!options.offscreen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
      !std::getenv("SDL_VIDEODRIVER"))
    throw WindowError("no display: DISPLAY and WAYLAND_DISPLAY are unset");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowError(SdlError("no video"));
  // SDL may have settled on the offscreen driver by itself; that is accepted only when the caller
  // or the environment named it.
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (!options.offscreen && std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen" &&
      !(chosen && std::string_view(chosen) == "offscreen")) {
    // A constructor that throws never reaches the destructor, so the subsystem is shut down by
    // hand here and after the failed attempts.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowError("no display: SDL found no video device to show a window on");
  }

  const GlAttempt core{false, 3, 3}, es{true, 3, 0};
  const GlAttempt attempts[] = {options.preferGles ? es : core, options.preferGles ? core : es};
  std::string failures;
  for (const GlAttempt& a : attempts) {
    // Attributes apply to windows created after they are set, so each attempt clears the previous
    // one's and makes a new window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        a.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The scene is drawn straight into the window when the render size is the window's.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      failures += SdlError(" window");
      continue;
    }
    context_ = SDL_GL_CreateContext(window_);
    // epoxy reads the version from the current context, which SDL_GL_CreateContext has just made
    // current. It reports 3.3 as 33, matching major * 10 + minor; the kind of GL is checked too,
    // as a driver may hand back the other one.
    const int version = context_ ? epoxy_gl_version() : 0;
    if (context_ && version >= a.major * 10 + a.minor && epoxy_is_desktop_gl() != a.gles) {
      gles_ = a.gles;
      break;
    }
    failures += context_ ? std::string(" context: GL version ") + std::to_string(version)
                         : SdlError(a.gles ? " GLES 3.0" : " GL 3.3 core");
    // The context goes before its window, and both pointers return to null so that the check after
    // the loop can tell that no attempt succeeded.
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!context_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowError("no GL 3.3 or GLES 3.0 window:" + failures);
  }
  // Vertical sync where the display has one; the host paces frames itself as well.
  SDL_GL_SetSwapInterval(1);
}

Window::~Window() {
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

RenderTarget Window::Target() const {
  RenderTarget t;
#ifdef __EMSCRIPTEN__
  // SDL reports the page's size times the pixel ratio; the canvas may hold fewer pixels.
  emscripten_get_canvas_element_size("#canvas", &t.width, &t.height);
#else
  SDL_GL_GetDrawableSize(window_, &t.width, &t.height);
#endif
  return t;
}

void Window::Swap() {
  SDL_GL_SwapWindow(window_);
}

// Scales points to pixels first: in a window 540 points wide with a drawable of 1080, x = 100
// becomes 200. The result then passes through DrawableToScreen.
Vec2 Window::ToScreen(World& world, float windowX, float windowY) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const RenderTarget t = Target();
  // Window coordinates are points; on high-density screens a point is several pixels.
  const Vec2 pixels(windowX * static_cast<float>(t.width) / static_cast<float>(std::max(w, 1)),
                    windowY * static_cast<float>(t.height) / static_cast<float>(std::max(h, 1)));
  return DrawableToScreen(world.screen(), t.width, t.height, pixels);
}

// Gives the id of a finger already held. An unknown one gets a new id if take is set and -1
// otherwise.
int Window::FingerId(SDL_FingerID finger, bool take) {
  for (const auto& [sdl, id] : fingers_)
    if (sdl == finger) return id;
  if (!take) return -1;
  // The lowest id in use by neither the mouse nor another finger: on a touch screen the first
  // finger is 0, which the UI follows.
  int id = 0;
  // Id 0 counts as used while a mouse button is held, because the mouse plays finger 0. With
  // fingers 0 and 1 down, lifting 0 frees it for the next touch.
  const auto used = [&](int candidate) {
    if (candidate == 0 && mouseButton_ != 0) return true;
    return std::any_of(fingers_.begin(), fingers_.end(),
                       [candidate](const auto& f) { return f.second == candidate; });
  };
  while (used(id)) ++id;
  fingers_.emplace_back(finger, id);
  return id;
}

void Window::PumpEvents(World& world) {
#ifdef __EMSCRIPTEN__
  int pageWidth = 0, pageHeight = 0;
  SDL_GetWindowSize(window_, &pageWidth, &pageHeight);
  const double ratio = emscripten_get_device_pixel_ratio();
  const CanvasSize full{static_cast<int>(std::lround(pageWidth * ratio)),
                        static_cast<int>(std::lround(pageHeight * ratio))};
  // The canvas is resized only when its size differs, since setting a canvas's size clears it,
  // even to the same value.
  const CanvasSize canvas = PageCanvasSize(world.screen(), full, maxCanvasRows_);
  const RenderTarget now = Target();
  if (canvas.width != now.width || canvas.height != now.height)
    emscripten_set_canvas_element_size("#canvas", canvas.width, canvas.height);
#endif
  // Read after any canvas resize above, so the screen is fitted to the new size.
  const RenderTarget t = Target();
  FitScreen(world.screen(), t.width, t.height);
  Touch& touch = world.Service<Touch>();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        world.application().Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) world.application().Quit();
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
          world.application().Quit();
        break;
      // The first button pressed is the finger; it lifts when that button is released.
      case SDL_MOUSEBUTTONDOWN:
        // Further buttons are ignored while one is held, and their release is ignored below, so
        // finger 0 goes down and up once per press.
        if (mouseButton_ != 0) break;
        mouseButton_ = e.button.button;
        touch.FingerDown(
            0, ToScreen(world, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        // Movement without a held button is hovering, which has no counterpart in touch.
        if (mouseButton_ != 0)
          touch.FingerMove(
              0, ToScreen(world, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != mouseButton_) break;
        mouseButton_ = 0;
        touch.FingerUp(
            0, ToScreen(world, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // SDL gives touch positions as fractions of the window, 0 to 1, so they are scaled to
        // window points before ToScreen.
        const Vec2 at = ToScreen(world, e.tfinger.x * static_cast<float>(w),
                                 e.tfinger.y * static_cast<float>(h));
        // Only a touch going down may claim an id; movement or release of a finger not held yields
        // -1 and is dropped.
        const int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        if (e.type == SDL_FINGERDOWN) {
          touch.FingerDown(id, at);
        } else if (e.type == SDL_FINGERMOTION) {
          touch.FingerMove(id, at);
        } else {
          touch.FingerUp(id, at);
          // Dropping the entry frees the id for a later touch.
          std::erase_if(fingers_, [&](const auto& f) { return f.first == e.tfinger.fingerId; });
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace engine
