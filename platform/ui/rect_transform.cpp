/*
 * Builds an element's frame from the root canvas down: FrameOf finds the root, FrameBelow climbs
 * the parents to it, then applies Child once per level on the way back. Sizes stay unscaled around
 * the pivot until RectFrame::CanvasRect applies origin and scale.
 */
#include "platform/ui/rect_transform.h"

#include "platform/ui/canvas.h"

namespace engine {

namespace {

Vec2 Scale2(const Object& o) {
  const Vec3& s = o.transform().LocalScale();
  return {s.x, s.y};
}

// The root's anchors and sizeDelta are ignored. Its pivot only shifts the local zero: origin pivot
// * size keeps the lower-left corner at canvas (0, 0).
RectFrame RootFrame(const Canvas& canvas) {
  const auto* rt = canvas.GetComponent<RectTransform>();
  const Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
  const Vec2 size = canvas.Size();
  return {{-pivot * size, (1.0f - pivot) * size}, pivot * size, Vec2(1.0f)};
}

// The object must be the root's own or lie below it, since only reaching the root ends the
// recursion.
RectFrame FrameBelow(const Canvas& root, const Object& o) {
  if (&o == &root.object()) return RootFrame(root);
  return FrameBelow(root, o.transform().Parent()->object()).Child(o);
}

}  // namespace

Rect RectFrame::CanvasRect() const {
  // A negative scale mirrors the rectangle; its corners still bound it.
  const Vec2 a = origin + scale * local.min;
  const Vec2 b = origin + scale * local.max;
  return {glm::min(a, b), glm::max(a, b)};
}

RectFrame RectFrame::Child(const Object& child) const {
  const auto* rt = child.GetComponent<RectTransform>();
  // Without a RectTransform the child's own scale is dropped too, as the parent's frame passes
  // through unchanged.
  return rt ? rt->PlaceIn(*this, Scale2(child)) : *this;
}

RectFrame RectTransform::PlaceIn(const RectFrame& parent, Vec2 scale) const {
  const Vec2 parentSize = parent.local.Size();
  const Vec2 anchorLow = parent.local.min + anchorMin * parentSize;
  const Vec2 anchorHigh = parent.local.min + anchorMax * parentSize;
  // In a parent spanning -200 to 200, anchors 0 and 1 with sizeDelta -40 give size 360; pivot 0.5
  // and anchoredPosition 10 then put the pivot at 10.
  const Vec2 size = anchorHigh - anchorLow + sizeDelta;
  const Vec2 pivotAt = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
  // The child's own scale is left out of the origin, so scaling an element never moves its pivot.
  return {{-pivot * size, (1.0f - pivot) * size},
          parent.origin + parent.scale * pivotAt,
          parent.scale * scale};
}

Rect RectTransform::LocalRect() const {
  if (auto frame = FrameOf(object())) return frame->local;
  return {-pivot * sizeDelta, (1.0f - pivot) * sizeDelta};
}

Rect RectTransform::CanvasRect() const {
  return CanvasRectOf(object());
}

Rect RectTransform::ScreenRect() const {
  return ScreenRectOf(object());
}

std::optional<RectFrame> FrameOf(const Object& object) {
  const Canvas* root = RootCanvasOf(object);
  if (!root) return std::nullopt;
  return FrameBelow(*root, object);
}

Rect CanvasRectOf(const Object& object) {
  if (auto frame = FrameOf(object)) return frame->CanvasRect();
  return {};
}

Rect ScreenRectOf(const Object& object) {
  const Canvas* root = RootCanvasOf(object);
  if (!root) return {};
  const Rect r = FrameBelow(*root, object).CanvasRect();
  const float s = root->ScaleFactor();
  return {r.min * s, r.max * s};
}

}  // namespace engine
