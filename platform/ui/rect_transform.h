// Anchored layout of UI elements: where each element's rectangle lies in its canvas and on the
// screen.
//
// An element's rectangle is placed in its parent's rectangle: the anchors mark two points of
// the parent rectangle as fractions of it; the size is (anchorMax - anchorMin) * parent size +
// sizeDelta; the pivot, a fraction of the element's own rectangle, sits at the pivot-weighted
// point between the two anchor points, moved by anchoredPosition. The x and y scale of the
// object's transform scale the element and everything below it about its pivot; the
// transform's position and rotation play no part in the layout.
//
// Canvas units have their origin at the bottom-left corner of the root canvas. For a
// screen-space canvas, canvas units times the canvas's scale factor are screen pixels with the
// origin at the bottom-left corner.
//
// An object under a canvas that has no RectTransform takes its parent's rectangle as it is.
// Rectangles are computed when asked, so nothing costs anything per frame; a query walks up to
// the root canvas.
#pragma once

#include <optional>

#include "platform/core/object.h"
#include "platform/math/math.h"

namespace engine {

struct Rect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};

  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // The min edges are inside and the max edges outside, so two rectangles that share an edge
  // never both hold a point.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  bool operator==(const Rect&) const = default;
};

// How an element's own units map to canvas units: canvas point = origin + scale * own point,
// with the element's pivot at its own (0, 0).
struct RectFrame {
  // The element's rectangle in its own units, relative to its pivot.
  Rect local;
  // The pivot in canvas units.
  Vec2 origin{0.0f};
  Vec2 scale{1.0f};

  Rect CanvasRect() const;
  // The frame of a child of this frame's object.
  RectFrame Child(const Object& child) const;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f};

  // The rectangle in its own units relative to its pivot (unscaled). On a root canvas its size
  // is the canvas size; outside any canvas it is sizeDelta around the pivot.
  Rect LocalRect() const;
  // The rectangle in canvas units, scales included; empty outside any canvas.
  Rect CanvasRect() const;
  // The rectangle in screen pixels; on a world-space canvas, the same as CanvasRect.
  Rect ScreenRect() const;

  // This element's frame inside its parent's frame, with the object's x, y scale.
  RectFrame PlaceIn(const RectFrame& parent, Vec2 scale) const;
};

// The object's frame, or nothing when no canvas is above it (itself included).
std::optional<RectFrame> FrameOf(const Object& object);
// The rectangle of any object under a canvas, with or without a RectTransform; empty when no
// canvas is above it. What RectTransform::CanvasRect and ScreenRect return.
Rect CanvasRectOf(const Object& object);
Rect ScreenRectOf(const Object& object);

}  // namespace engine
