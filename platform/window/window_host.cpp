#include "platform/window/window_host.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <thread>

#include "platform/core/log.h"
#include "platform/render/screenshot.h"
#include "platform/window/frame_pacer.h"

namespace engine {

namespace {

// When the game sets no frame rate, the usual phone rate.
constexpr int kDefaultFrameRate = 60;

}  // namespace

WindowHost::WindowHost(World& world, Window& window, WindowHostOptions options)
    : world_(world),
      window_(window),
      options_(std::move(options)),
      systemId_(world.AddSystem(SystemPhase::Render, [this] { Draw(); })) {
  // Software GL builds its code for a way of drawing at its first draw. Natively every way is
  // drawn once before the first frame, so that no frame builds any (a bot's second frame already
  // shows a level). In a page that building is most of the start, so the start screen shows
  // first and the rest is built behind it, a way in each quiet frame after it (no scene loaded,
  // no screen pushed): no frame waits long, and a tap comes in between. The page's canvas
  // follows the render resolution, so only it is drawn into.
#ifdef __EMSCRIPTEN__
  warmingUp_ = options_.present;
#else
  if (options_.present) renderer_.WarmUp(window_.Target(), {});
#endif
}

WindowHost::~WindowHost() {
  world_.RemoveSystem(systemId_);
}

void WindowHost::Draw() {
  const bool shot =
      !options_.screenshot.empty() && world_.time().FrameCount() == options_.screenshotFrame;
  if (!options_.present && !shot) return;
  const RenderTarget target = window_.Target();
  if (warmingUp_ && shown_ && world_.FrameNotes().empty())
    warmingUp_ = renderer_.WarmUp(target, {.ownFramebuffer = false, .ways = 1});
  const Clock::time_point start = Clock::now();
  renderer_.Draw(world_, target);
  const Clock::time_point queued = Clock::now();
  if (shot) {
    screenshotWritten_ =
        WritePng(options_.screenshot, target.width, target.height, renderer_.ReadPixels(target));
    if (!screenshotWritten_)
      Log::Error("Cannot write the screenshot " + options_.screenshot.string());
  }
  const Clock::time_point waited = Clock::now();
  if (options_.measure) glFinish();
  const Clock::time_point finished = Clock::now();
  if (!options_.present) return;
  window_.Swap();
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  phases_.queue = seconds(queued - start);
  phases_.gpuWait = seconds(finished - waited);
  phases_.swap = seconds(Clock::now() - finished);
  shown_ = true;
}

#ifdef __EMSCRIPTEN__
// In a page the browser owns the loop: it calls back once per animation frame (its display's
// rate, vertical sync included) from the time this has returned, so what the frames need lives
// as long as the page. The pacer picks the callbacks that run a frame, so a 120 Hz display does
// not run twice the game's frame rate. A hidden page stops the loop; shown again it goes on
// where it was, the time away left out.
void WindowHost::Run(std::optional<long> frames, const std::function<void()>& beforeFrame) {
  struct Loop {
    WindowHost* host;
    std::optional<long> frames;
    std::function<void()> beforeFrame;
    long done = 0;
    FramePacer pacer;
    bool paused = false;
  };
  static std::optional<Loop> page;
  Loop* loop = &page.emplace(Loop{this, frames, beforeFrame, 0, FramePacer{}, false});
  const auto frame = [](void* arg) {
    Loop& l = *static_cast<Loop*>(arg);
    World& world = l.host->world_;
    if ((l.frames && l.done >= *l.frames) || world.application().QuitRequested()) {
      emscripten_cancel_main_loop();
      return;
    }
    const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    const int rate =
        world.time().TargetFrameRate() > 0 ? world.time().TargetFrameRate() : kDefaultFrameRate;
    if (!l.pacer.Refresh(now, rate)) return;
    l.host->window_.PumpEvents(world);
    if (l.beforeFrame) l.beforeFrame();
    world.Frame(static_cast<float>(l.pacer.Elapsed()));
    ++l.done;
  };
  const auto visibility = [](int, const EmscriptenVisibilityChangeEvent* event, void* arg) {
    Loop& l = *static_cast<Loop*>(arg);
    const bool hidden = event->hidden != 0;
    if (hidden == l.paused) return EM_FALSE;
    l.paused = hidden;
    if (l.paused) {
      emscripten_pause_main_loop();
    } else {
      l.pacer.Restart();
      emscripten_resume_main_loop();
    }
    return EM_FALSE;
  };
  emscripten_set_visibilitychange_callback(loop, EM_FALSE, visibility);
  emscripten_set_main_loop_arg(frame, loop, 0, 0);
}
#else
void WindowHost::Run(std::optional<long> frames, const std::function<void()>& beforeFrame) {
  Clock::time_point start = Clock::now();
  Clock::time_point next = start;
  double elapsed = 1.0 / kDefaultFrameRate;
  for (long i = 0; (!frames || i < *frames) && !world_.application().QuitRequested(); ++i) {
    window_.PumpEvents(world_);
    if (beforeFrame) beforeFrame();
    world_.Frame(static_cast<float>(elapsed));
    // The whole frame: events, the world's frame with its end step, drawing and the swap.
    const double work = std::chrono::duration<double>(Clock::now() - start).count();

    // Pacing: vertical sync may already have waited; sleep off what is left of the frame.
    const int rate =
        world_.time().TargetFrameRate() > 0 ? world_.time().TargetFrameRate() : kDefaultFrameRate;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    next += period;
    if (next < Clock::now() - period) next = Clock::now();  // fell behind: no rush to catch up
    std::this_thread::sleep_until(next);
    const Clock::time_point frameStart = Clock::now();
    elapsed = std::chrono::duration<double>(frameStart - start).count();
    if (options_.measure) {
      phases_.game = std::max(0.0, work - phases_.queue - phases_.gpuWait - phases_.swap);
      stats_.Add(work, elapsed, world_.FrameNotes(), &phases_);
    }
    phases_ = {};
    start = frameStart;
  }
}
#endif

}  // namespace engine
