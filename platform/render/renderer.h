// Draws a world: its main camera's view of the mesh renderers, the world-space canvases in the
// scene, then the screen-space UI on top; all at the render resolution (Screen::RenderWidth and
// RenderHeight, set by the display quality service). When that is the target's size the frame
// is drawn straight into the target (which needs a depth buffer); otherwise into a framebuffer
// of our own, then scaled into the target keeping its proportions, with bars where they differ.
//
//   engine::Renderer renderer;                       // with a GL context current
//   renderer.Draw(world, {0, drawableWidth, drawableHeight});
//   auto rgba = renderer.ReadPixels(target);         // before the swap, for a screenshot
//
// It only reads the scene. Nothing in a headless run draws unless a screenshot is asked for.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "platform/core/world.h"
#include "platform/render/scene_pass.h"
#include "platform/render/text_cache.h"
#include "platform/render/textures.h"
#include "platform/render/ui_pass.h"

namespace engine {

// A framebuffer to present into: 0 is the window's own.
struct RenderTarget {
  GLuint framebuffer = 0;
  int width = 0;
  int height = 0;
};

// Where a warm-up draws and how much of it at once.
struct WarmUpOptions {
  // Also into the framebuffer a lowered render resolution draws into; a target that always
  // follows the render resolution (a page's canvas) is only ever drawn straight into.
  bool ownFramebuffer = true;
  // The ways drawn by this call, on from where the last one stopped; 0 draws all that are left.
  int ways = 0;
};

class Renderer {
 public:
  // Needs a current GL 3.3 core or GLES 3.0 context; throws RenderError when a shader does not
  // build, the framebuffer cannot be made or no font is found.
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the frame as the world stands now and presents it into the target.
  void Draw(World& world, const RenderTarget& target);
  // Draws once, where the next frame's clear leaves nothing, in every way a frame draws: software
  // GL builds its code for each at the first such draw, so this keeps that off the first frames.
  // Waits for the drawing once the last way is drawn. Returns whether ways are left; called
  // between frames, before a frame's Draw, whose clear covers it.
  bool WarmUp(const RenderTarget& target, const WarmUpOptions& options);
  // The target's pixels as RGBA bytes, top row first (as image files store them).
  std::vector<unsigned char> ReadPixels(const RenderTarget& target) const;
  // What the last frame's 3D pass drew (nothing under a cover over the whole frame).
  const ScenePass::Counts& SceneCounts() const { return sceneCounts_; }

  // World to clip space for a camera. The camera's view matrix is right-handed, which would put
  // world +X on the left of a camera looking along +Z; the game's world has +X on the right of
  // such a camera (a drag to the right steers towards +X), so x is mirrored in view space.
  static Mat4 ViewProjection(const Camera& camera, float widthOverHeight);

 private:
  void Resize(int width, int height);

  TextCache texts_;
  Textures textures_;
  ScenePass scene_;
  UiPass ui_;
  GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  int warmedUp_ = 0;  // ways drawn by WarmUp so far
  ScenePass::Counts sceneCounts_;
};

}  // namespace engine
