// A line or block of text drawn in its element's rectangle (counters, captions, labels).
#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace engine {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  std::string text;
  // Height of a line in canvas units.
  int fontSize = 32;
  TextAlignment alignment = TextAlignment::UpperLeft;
};

}  // namespace engine
