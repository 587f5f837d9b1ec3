/*
 * Measures the reference canvas on the first frame, caps the render resolution at its size and
 * then destroys its object. Without a reference nothing changes.
 */
#include "game/services/m_quality.h"

#include "platform/ui/rect_transform.h"

namespace game {

void M_Quality::Describe(engine::TypeDescriptor<M_Quality>& d) {
  d.Field("ReferanceCanvas", &M_Quality::ReferanceCanvas)
      .Field("width", &M_Quality::width)
      .Field("height", &M_Quality::height);
}

void M_Quality::OnFirstFrame() {
  engine::RectTransform* reference = ReferanceCanvas.Get();
  if (!reference) return;
  const engine::Vec2 size = reference->LocalRect().Size();
  // The casts drop fractions: a measured 1080.7 becomes 1080.
  width = static_cast<int>(size.x);
  height = static_cast<int>(size.y);
  engine::Screen& screen = world().screen();
  // Only the heights are compared; the width comes from the reference as measured.
  if (screen.Height() < height) {
    // A lower screen keeps its resolution and the fields take its size: 720 x 1280 against a 1080
    // x 1920 reference gives 720 and 1280.
    width = screen.Width();
    height = screen.Height();
  } else {
    screen.SetResolution(width, height, engine::FullScreenMode::FullScreenWindow);
  }
  world().Destroy(reference->object());
}

}  // namespace game
