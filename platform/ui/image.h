// A sprite drawn in its element's rectangle, whole or partly filled (the stage bar's fill): one
// of our shapes (sprite), or a picture from a PNG or JPEG file (image), tinted by the colour.
// A picture with a border is drawn nine-slice: its corners at their size in canvas units
// (times borderScale), its edges stretched along and its middle both ways, so a box of any
// size keeps its rounded corners.
//
//   {"type": "Image", "image": "images/panel.png", "border": [24, 24, 24, 24]}
#pragma once

#include <string>

#include "platform/assets/image_asset.h"
#include "platform/math/math.h"
#include "platform/ui/graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
// How a Filled image reveals itself as fillAmount goes from 0 to 1; None draws it whole.
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  // The sprite's name in the content; empty draws the colour alone.
  std::string sprite;
  // A picture drawn instead of the sprite when set.
  const ImageAsset* image = nullptr;
  // The picture's borders in its pixels: left, bottom, right, top; all zero stretches it whole.
  Vec4 border{0.0f};
  // Canvas units per picture pixel for the borders.
  float borderScale = 1.0f;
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
