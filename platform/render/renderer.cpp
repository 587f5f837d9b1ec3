/*
 * Draws a world into a target, straight when the sizes match and otherwise through a framebuffer
 * of its own that is then scaled across. Draw collects the UI first, then draws the scene, the
 * world-space UI and the screen-space UI in that order. WarmUp runs the passes' warm-up draws
 * ahead of time and shares that framebuffer, which Resize keeps at the size asked for. All of it,
 * the constructor and destructor included, needs the GL context to be current.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/viewport.h"

namespace engine {

Renderer::Renderer() : scene_(textures_), ui_(textures_) {
  glGenFramebuffers(1, &framebuffer_);
  glGenRenderbuffers(1, &color_);
  glGenRenderbuffers(1, &depth_);
}

Renderer::~Renderer() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
}

// Returns true while work remains, so it can be called once a frame; warmedUp_ carries the
// progress between calls. With 10 ways in total and options.ways at 4, three calls do 4, 4 and 2
// and return true, true, false. An options.ways of 0 does all that is left at once.
bool Renderer::WarmUp(const RenderTarget& target, const WarmUpOptions& options) {
  // Into the target, then into a framebuffer of our own as a lowered render resolution draws.
  const int width = std::max(target.width, 1), height = std::max(target.height, 1);
  const int perFramebuffer = ScenePass::kWarmUpWays + ui_.WarmUpWays();
  const int total = perFramebuffer * (options.ownFramebuffer ? 2 : 1);
  const int end = options.ways > 0 ? std::min(total, warmedUp_ + options.ways) : total;
  if (options.ownFramebuffer) Resize(width, height);
  for (; warmedUp_ < end; ++warmedUp_) {
    glBindFramebuffer(GL_FRAMEBUFFER,
                      warmedUp_ < perFramebuffer ? target.framebuffer : framebuffer_);
    glViewport(0, 0, width, height);
    // The count runs through the target's ways first, then the same ways again for the own
    // framebuffer: with 5 ways each, step 7 is way 2 in framebuffer_.
    const int way = warmedUp_ % perFramebuffer;
    if (way < ScenePass::kWarmUpWays)
      scene_.WarmUp(way);
    else
      ui_.WarmUp(way - ScenePass::kWarmUpWays);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  if (warmedUp_ < total) return true;
  // Waits until GL has carried out the warm-up draws, so that their cost does not fall on the
  // first real frame.
  glFinish();
  return false;
}

Mat4 Renderer::ViewProjection(const Camera& camera, float widthOverHeight) {
  return camera.ViewProjectionMatrix(widthOverHeight);
}

void Renderer::Resize(int width, int height) {
  // Storage is allocated again only when the size changes, so calling this every frame is cheap.
  if (width == width_ && height == height_) return;
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw RenderError("the frame buffer of " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels is not complete");
  // Stored only after the completeness check, so a size that failed is tried again on the next
  // call instead of being taken as ready.
  width_ = width;
  height_ = height;
}

void Renderer::Draw(World& world, const RenderTarget& target) {
  // Drawn between the last two physics steps: at 60 frames a second over 50 steps, one frame in
  // six has no step of its own and would show nothing move.
  const DrawnPoses poses(world);
  const Screen& screen = world.screen();
  // A render size of 0 means the screen's own size. The floor of 1 keeps the aspect ratio below
  // from dividing by zero.
  const int width = std::max(screen.RenderWidth() > 0 ? screen.RenderWidth() : screen.Width(), 1);
  const int height =
      std::max(screen.RenderHeight() > 0 ? screen.RenderHeight() : screen.Height(), 1);
  // At the target's own size the frame is drawn straight into it: a copy costs software GL
  // about as much as the rest of an idle frame.
  const bool direct = width == target.width && height == target.height;
  if (!direct) Resize(width, height);

  glBindFramebuffer(GL_FRAMEBUFFER, direct ? target.framebuffer : framebuffer_);
  glViewport(0, 0, width, height);
  const Camera* camera = Camera::Main(world);
  const Color sky = camera ? camera->backgroundColor : Color::Black();
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  // glClear obeys the depth mask, so with writes left off the old depth would stay and hide parts
  // of this frame.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  UiView view;
  view.camera = camera;
  view.screen = Vec2(static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
  view.render = Vec2(static_cast<float>(width), static_cast<float>(height));
  if (camera)
    view.viewProjection =
        ViewProjection(*camera, static_cast<float>(width) / static_cast<float>(height));
  // Collected before any drawing, because the cover test that follows decides whether the scene is
  // drawn at all.
  ui_.Collect(world, view, texts_);
  // Under a cover over the whole frame the scene would be drawn for nobody.
  sceneCounts_ = {};
  if (!ui_.CoversFrame()) {
    // Without a camera the scene is skipped, but the UI is still drawn.
    if (const auto* renderers = world.FindService<Renderers>(); camera && renderers) {
      scene_.Draw(*renderers, *camera, view.viewProjection, height);
      sceneCounts_ = scene_.LastCounts();
    }
    ui_.Draw(RenderMode::WorldSpace);
  }
  // Drawn last so that it lies over the scene and the world-space UI.
  ui_.Draw(RenderMode::ScreenSpace);
  texts_.EndFrame();
  if (direct) return;

  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  // The blit fills just the letterbox rectangle; this clear makes the bars around it black.
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const Viewport v = Letterbox(width, height, target.width, target.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBlitFramebuffer(0, 0, width, height, v.x, v.y, v.x + v.width, v.y + v.height,
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // Binds the target for reading as well as drawing, since the blit left framebuffer_ as the read
  // side.
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
}

std::vector<unsigned char> Renderer::ReadPixels(const RenderTarget& target) const {
  const auto rowBytes = static_cast<size_t>(target.width) * 4;
  std::vector<unsigned char> bottomUp(rowBytes * static_cast<size_t>(target.height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
  // Rows must be packed tightly to match rowBytes: at an alignment of 8, a row 3 pixels wide would
  // take 16 bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<unsigned char> topDown(bottomUp.size());
  // GL returns the bottom row first, so rows are copied in reverse: at a height of 3, row 0 comes
  // from row 2.
  for (int y = 0; y < target.height; ++y)
    std::copy_n(bottomUp.data() + static_cast<size_t>(target.height - 1 - y) * rowBytes, rowBytes,
                topDown.data() + static_cast<size_t>(y) * rowBytes);
  // The window may keep no alpha of its own; a frame is opaque.
  for (size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;
  return topDown;
}

}  // namespace engine
