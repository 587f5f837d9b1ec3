/*
 * Fits content into a target by cross-multiplying the two ratios and shrinking only the axis with
 * room to spare.
 */
#include "platform/render/viewport.h"

#include <cmath>

namespace engine {

Viewport Letterbox(int contentWidth, int contentHeight, int targetWidth, int targetHeight) {
  if (contentWidth <= 0 || contentHeight <= 0) return {0, 0, targetWidth, targetHeight};
  // Compare the ratios with integers, so equal ratios give the whole target exactly.
  const long wide = static_cast<long>(targetWidth) * contentHeight;
  const long tall = static_cast<long>(targetHeight) * contentWidth;
  Viewport v{0, 0, targetWidth, targetHeight};
  // Content 1600x900 in a 2000x900 target: 1800000 > 1440000, so the width becomes 1440000 / 900 =
  // 1600 and x is 200.
  if (wide > tall) {
    v.width = static_cast<int>(std::lround(static_cast<double>(tall) / contentHeight));
    v.x = (targetWidth - v.width) / 2;
  } else if (tall > wide) {
    v.height = static_cast<int>(std::lround(static_cast<double>(wide) / contentWidth));
    v.y = (targetHeight - v.height) / 2;
  }
  return v;
}

}  // namespace engine
