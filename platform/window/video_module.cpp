// The video module's side of engine::Video: the window and the host drawing in it.
#include <memory>

#include "platform/window/video.h"
#include "platform/window/window.h"
#include "platform/window/window_host.h"

namespace engine {

namespace {

class WindowVideo final : public Video {
 public:
  explicit WindowVideo(const WindowOptions& options) : window_(options) {}

  int DrawableWidth() const override { return window_.Target().width; }
  int DrawableHeight() const override { return window_.Target().height; }
  void Start(World& world, const WindowHostOptions& options) override {
    host_ = std::make_unique<WindowHost>(world, window_, options);
  }
  void Run(std::optional<long> frames, const std::function<void()>& beforeFrame) override {
    host_->Run(frames, beforeFrame);
  }
  bool ScreenshotWritten() const override { return host_ && host_->ScreenshotWritten(); }
  std::string StatsSummary() const override {
    return host_ ? host_->Stats().Summary() : FrameStats().Summary();
  }

 private:
  Window window_;
  std::unique_ptr<WindowHost> host_;  // after the window: it goes first
};

}  // namespace

}  // namespace engine

extern "C" engine::Video* runner_open_video(const engine::WindowOptions& options) {
  return new engine::WindowVideo(options);
}
