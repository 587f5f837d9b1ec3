// Offscreen drawing for the render tests: one small window on SDL's offscreen driver (no
// display needed) and one renderer per test suite, a fresh world per test, and pixel probes.
// Without a GL context (no Mesa llvmpipe) the tests are skipped, saying so.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pin_libraries.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/window/window.h"

namespace render_test {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

struct Rgb {
  int r, g, b;
};

// A frame read back, probed in screen pixels (origin bottom-left, as the UI counts).
struct Frame {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // top row first
  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

inline bool Near(Rgb a, Color b, int tolerance = 3) {
  return std::abs(a.r - static_cast<int>(b.r * 255.0f + 0.5f)) <= tolerance &&
         std::abs(a.g - static_cast<int>(b.g * 255.0f + 0.5f)) <= tolerance &&
         std::abs(a.b - static_cast<int>(b.b * 255.0f + 0.5f)) <= tolerance;
}

inline std::string Show(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The window's size in pixels.
constexpr int kWidth = 160;
constexpr int kHeight = 240;

template <bool Gles>
class RenderFixture : public ::testing::Test {
 public:
  // The renderer keeps the GL copy of a model or a picture by its address, as the program keeps
  // its content while it draws: a test's assets live as long as the suite's renderer, so a new
  // one never takes the address, and the GL copy, of one that is gone.
  template <class Asset>
  static std::shared_ptr<const Asset> Keep(std::shared_ptr<const Asset> asset) {
    kept_.push_back(asset);
    return asset;
  }

 protected:
  static void SetUpTestSuite() {
    try {
      engine::WindowOptions options;
      options.width = kWidth;
      options.height = kHeight;
      options.offscreen = true;
      options.preferGles = Gles;
      window_ = std::make_unique<engine::Window>(options);
    } catch (const engine::WindowError& e) {
      skipReason_ = e.what();
      return;
    }
    renderer_ = std::make_unique<engine::Renderer>();
    PinLoadedLibraries();
  }
  static void TearDownTestSuite() {
    renderer_.reset();
    kept_.clear();
    window_.reset();
  }
  void SetUp() override {
    if (!window_)
      GTEST_SKIP() << "no offscreen GL context (" << skipReason_
                   << "); these tests need Mesa's software GL (libgl1-mesa-dri, libegl-mesa0)";
    world.screen().SetScreenSize(kWidth, kHeight);
  }

  Frame Draw() {
    const engine::RenderTarget target = window_->Target();
    renderer_->Draw(world, target);
    return {target.width, target.height, renderer_->ReadPixels(target)};
  }

  // A camera at the origin looking along +Z over a plain sky.
  engine::Camera& MakeCamera(Color sky = {0.2f, 0.4f, 0.8f, 1.0f}) {
    auto& camera = world.CreateObject("Camera").AddComponent<engine::Camera>();
    camera.backgroundColor = sky;
    return camera;
  }
  // A screen-space root canvas over the whole screen.
  Object& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    Object& o = world.CreateObject(name);
    o.AddComponent<engine::RectTransform>();
    o.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
    return o;
  }
  // An element covering [min, max] of its parent as fractions of it.
  Object& Element(const std::string& name, Object& parent, Vec2 min = Vec2(0.0f),
                  Vec2 max = Vec2(1.0f)) {
    Object& o = world.CreateObject(name, &parent.transform());
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchorMin = min;
    rt.anchorMax = max;
    rt.sizeDelta = Vec2(0.0f);
    return o;
  }
  engine::Image& MakeImage(Object& parent, Color color, Vec2 min = Vec2(0.0f),
                           Vec2 max = Vec2(1.0f)) {
    auto& image = Element("Image", parent, min, max).template AddComponent<engine::Image>();
    image.color = color;
    return image;
  }

  engine::World world;
  static inline std::unique_ptr<engine::Window> window_;
  static inline std::unique_ptr<engine::Renderer> renderer_;
  static inline std::string skipReason_;
  static inline std::vector<std::shared_ptr<const void>> kept_;
};

using RenderTest = RenderFixture<false>;

}  // namespace render_test
