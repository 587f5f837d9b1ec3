// Sets the scale factor of a screen-space root canvas on the same object, so that a layout
// made for one screen fits others.
//
// With ScaleWithScreenSize the factor blends the width and height ratios of the screen to the
// reference resolution on a logarithmic scale:
//   factor = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight)
// so match 0 keeps the reference width across the canvas, 1 the reference height, and 0.5 gives
// the geometric mean of the two ratios.
#pragma once

#include "platform/core/component.h"
#include "platform/math/math.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
 public:
  ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
  // The factor in ConstantPixelSize mode.
  float scaleFactor = 1.0f;
  Vec2 referenceResolution{1080.0f, 1920.0f};
  // 0: match the width, 1: match the height; clamped to 0..1.
  float matchWidthOrHeight = 0.0f;

  // The factor on a screen of this size in pixels; 1 when a size or the factor is not positive.
  float ScaleFor(Vec2 screenSize) const;
  // The factor on the world's screen now.
  float CurrentScale() const;
};

}  // namespace engine
