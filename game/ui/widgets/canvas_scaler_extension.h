// Fits a root canvas's scaling to the screen's shape once, at creation: portrait phones
// narrower than 3:5 blend width and height evenly (match 0.5), squarer screens such as tablets
// scale by height alone (match 1). Its object must carry a canvas scaler; one is added if not.
#pragma once

#include "platform/core/component.h"

namespace game {

class CanvasScalerExtension : public engine::Component {
 public:
  // The match for a screen of this many pixels.
  static float MatchFor(int width, int height);

 protected:
  void OnCreate() override;
};

}  // namespace game
