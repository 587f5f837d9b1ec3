/*
 * Takes the content's vertical layout once at creation, then rebuilds position and height from it
 * on every Apply, so repeated calls never accumulate and other writes to those two values are
 * overwritten.
 */
#include "platform/ui/safe_area_inset.h"

#include "platform/core/world.h"
#include "platform/ui/canvas.h"

namespace engine {

void SafeAreaInset::OnCreate() {
  if (const auto* rect = object().GetComponent<RectTransform>()) {
    baseY_ = rect->anchoredPosition.y;
    baseHeight_ = rect->sizeDelta.y;
  }
}

void SafeAreaInset::Apply() {
  auto* rect = object().GetComponent<RectTransform>();
  const Canvas* root = RootCanvasOf(object());
  if (!rect || !root || root->renderMode != RenderMode::ScreenSpace) return;
  const float scale = root->ScaleFactor();
  const Screen& screen = world().screen();
  const float top = static_cast<float>(screen.SafeTop()) / scale;
  const float bottom = static_cast<float>(screen.SafeBottom()) / scale;
  // How far the element's bottom and top edges move, in canvas units.
  float low = 0.0f, high = 0.0f;
  const bool atBottom = rect->anchorMin.y == 0.0f, atTop = rect->anchorMax.y == 1.0f;
  if (rect->anchorMin.y == rect->anchorMax.y) {
    // Point anchors move both edges together, which leaves the height alone.
    low = high = atTop ? -top : atBottom ? bottom : 0.0f;
  } else {
    low = atBottom ? bottom : 0.0f;
    high = atTop ? -top : 0.0f;
  }
  rect->sizeDelta.y = baseHeight_ + high - low;
  // Stretched with bottom strip 20, top strip 40 and pivot 0.5, low is 20 and high -40: the height
  // loses 60 and the pivot moves by -10.
  rect->anchoredPosition.y = baseY_ + low * (1.0f - rect->pivot.y) + high * rect->pivot.y;
}

}  // namespace engine
