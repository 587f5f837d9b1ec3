// Our sprites: shapes drawn in code by the UI shader, named by Image::sprite in content. They
// are drawn at any size without blur and stretch with their element's rectangle, as a sprite
// image would; the image's colour tints them.
//
//   ""                plain rectangle
//   "rounded"         rounded rectangle, corner radius a quarter of the shorter side
//   "rounded:R"       rounded rectangle with corner radius R canvas units ("rounded:24")
//   "pill"            rounded rectangle with round ends
//   "circle"          filled circle (an ellipse in a rectangle that is not square)
//   "ring"            circle outline, thick
//   "coin"            gold coin with a rim and a shine (colours of its own)
//   "star"            five-pointed star
//   "crown"           crown with three points
//   "gem"             cut gem
//   "heart"           heart
//   "hand"            hand pointing up (the drag hint)
//   "arrow"           arrow pointing right; "arrow_up", "arrow_down", "arrow_left"
//   "check"           check mark
//   "cross"           diagonal cross
//   "video"           screen with a play triangle (rewarded videos)
//   "rays"            sun rays fading outwards (behind a prize)
//
// A shape's name with "_outline" added draws its outline only ("star_outline", "crown_outline",
// "gem_outline", "circle_outline", "heart_outline", "hand_outline"). Any other name draws a plain
// rectangle and logs one warning naming it.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The values are the shader's shape codes.
enum class SpriteShape {
  Rectangle = 0,
  Rounded,
  Circle,
  Ring,
  Coin,
  Star,
  Arrow,
  Check,
  Cross,
  Text,  // not a sprite: a text's glyphs
  Crown,
  Gem,
  Rays,
  Video,
  Heart,
  Picture,  // not a sprite: an image's picture
  Hand
};

struct Sprite {
  SpriteShape shape = SpriteShape::Rectangle;
  // Rounded only: the corner radius in canvas units, or, when radiusShare is above 0, that share
  // of the rectangle's shorter side.
  float radius = 0.0f;
  float radiusShare = 0.0f;
  bool outline = false;
  // Quarter turns counter-clockwise (the arrows).
  int turns = 0;
};

// The sprite of a name, or nothing when no sprite has that name.
std::optional<Sprite> FindSprite(std::string_view name);

}  // namespace engine
