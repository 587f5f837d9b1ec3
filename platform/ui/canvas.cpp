/*
 * Answers canvas geometry, scaling and group state by walking the transform parents on every call;
 * no result is stored here, so a new parent or screen size shows in the next call. A nested canvas
 * passes size, scale and matrix queries to its root. For a screen-space root, Size divides the
 * screen by ScaleFactor, and CanvasMatrix multiplies by the same factor, so the two must stay in
 * step.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/world.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"

namespace engine {

namespace {

// The nearest canvas strictly above the object.
Canvas* ParentCanvas(const Object& o) {
  for (const Transform* t = o.transform().Parent(); t; t = t->Parent())
    if (Canvas* c = t->object().GetComponent<Canvas>()) return c;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- Canvas

bool Canvas::IsRoot() const {
  return ParentCanvas(object()) == nullptr;
}

Canvas& Canvas::RootCanvas() const {
  // The object holds this canvas, so RootCanvasOf has at least that one to return and the
  // dereference is valid.
  return *RootCanvasOf(object());
}

float Canvas::ScaleFactor() const {
  const Canvas& root = RootCanvas();
  if (root.renderMode == RenderMode::WorldSpace) return 1.0f;
  const auto* scaler = root.GetComponent<CanvasScaler>();
  return scaler ? scaler->CurrentScale() : 1.0f;
}

Vec2 Canvas::Size() const {
  const Canvas& root = RootCanvas();
  if (root.renderMode == RenderMode::WorldSpace) {
    const auto* rt = root.GetComponent<RectTransform>();
    return rt ? rt->sizeDelta : Vec2(0.0f);
  }
  const Screen& screen = root.world().screen();
  // A 1080 x 1920 screen at factor 2 gives 540 x 960 units.
  return Vec2(static_cast<float>(screen.Width()), static_cast<float>(screen.Height())) /
         ScaleFactor();
}

Mat4 Canvas::CanvasMatrix() const {
  const Canvas& root = RootCanvas();
  if (root.renderMode == RenderMode::ScreenSpace)
    return glm::scale(Mat4(1.0f), Vec3(ScaleFactor(), ScaleFactor(), 1.0f));
  // Canvas units start at the bottom-left corner; the object's position is the pivot.
  const auto* rt = root.GetComponent<RectTransform>();
  // With size 200 x 100 and pivot 0.5, 0.5 the shift is -100, -50, which puts unit 100, 50 on the
  // object's origin.
  const Vec2 pivotAt = (rt ? rt->pivot : Vec2(0.5f)) * Size();
  return glm::translate(root.transform().LocalToWorld(), Vec3(-pivotAt, 0.0f));
}

void Canvas::OnCreate() {
  world().Service<UIEventSystem>();
}

Canvas* RootCanvasOf(const Object& object) {
  Canvas* root = object.GetComponent<Canvas>();
  // Each canvas found higher up replaces the last, so the topmost remains; disabled ones count
  // too.
  for (Canvas* c = ParentCanvas(object); c; c = ParentCanvas(c->object())) root = c;
  return root;
}

// ---------------------------------------------------------------- CanvasScaler

float CanvasScaler::ScaleFor(Vec2 screenSize) const {
  if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  // A zero here would reach the division or log2 below and give a factor that is not finite.
  if (glm::any(glm::lessThanEqual(screenSize, Vec2(0.0f))) ||
      glm::any(glm::lessThanEqual(referenceResolution, Vec2(0.0f))))
    return 1.0f;
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logWidth = std::log2(screenSize.x / referenceResolution.x);
  const float logHeight = std::log2(screenSize.y / referenceResolution.y);
  // Ratios 2 and 1 have logs 1 and 0; match 0.5 gives 2 ^ 0.5, about 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float CanvasScaler::CurrentScale() const {
  const Screen& screen = world().screen();
  return ScaleFor({static_cast<float>(screen.Width()), static_cast<float>(screen.Height())});
}

// ---------------------------------------------------------------- CanvasGroup

GroupState GroupState::Under(const Object& object) const {
  GroupState s = *this;
  for (const auto& c : object.Components()) {
    const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
    if (!g || !g->Enabled()) continue;
    // Resetting before the group's own values are applied keeps those, but drops the ancestors'
    // state and any group earlier on this object.
    if (g->ignoreParentGroups) s = GroupState{};
    s.alpha *= g->alpha;
    s.interactable = s.interactable && g->interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
  }
  return s;
}

GroupState GroupsOf(const Object& object) {
  const Transform* parent = object.transform().Parent();
  // Recurses to the top ancestor first, so a group that ignores its parents discards only what
  // lies above it.
  return (parent ? GroupsOf(parent->object()) : GroupState{}).Under(object);
}

}  // namespace engine
