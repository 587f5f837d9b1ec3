// A sprite drawn in its element's rectangle, whole or partly filled (the stage bar's fill).
#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
// How a Filled image reveals itself as fillAmount goes from 0 to 1; None draws it whole.
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  // The sprite's name in the content; empty draws the colour alone.
  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Where the fill starts: 0 left / 1 right (Horizontal), 0 bottom / 1 top (Vertical),
  // 0 bottom, 1 right, 2 top, 3 left (Radial360).
  int fillOrigin = 0;
  // Share of the image shown, 0..1; drawing clamps it.
  float fillAmount = 1.0f;
  // The direction of a radial fill.
  bool fillClockwise = true;
};

}  // namespace engine
