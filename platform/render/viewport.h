// Where the drawn frame lands in a window: the render resolution keeps its width-to-height ratio
// and is scaled to the largest centred rectangle that fits (bars on the other sides).
#pragma once

namespace engine {

// A rectangle of framebuffer pixels, origin at the bottom-left corner as GL counts.
struct Viewport {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Viewport&) const = default;
};

// The centred rectangle of the content's proportions that fills as much of the target as it can.
Viewport Letterbox(int contentWidth, int contentHeight, int targetWidth, int targetHeight);

}  // namespace engine
