// Keeps a UI element out of the screen's unsafe strips (a notch at the top, a home bar at the
// bottom; Screen::SafeTop and SafeBottom): an element anchored to the top edge moves down by
// the top strip, one anchored to the bottom edge moves up by the bottom strip, and an element
// stretched from bottom to top loses both. Elements anchored elsewhere do not move. The layout
// is the content's, plus the strips; it is applied before drawing every frame, so a change of
// screen or strips shows at once.
#pragma once

#include "platform/ui/rect_transform.h"

namespace engine {

class SafeAreaInset : public Component {
 public:
  void Apply();

 protected:
  void OnCreate() override;
  void OnLateUpdate() override { Apply(); }

 private:
  // The content's vertical layout.
  float baseY_ = 0.0f;
  float baseHeight_ = 0.0f;
};

}  // namespace engine
