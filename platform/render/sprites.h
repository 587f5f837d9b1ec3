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

// Every shape, in the order of their codes. The UI shader's constants (kShapeCircle, ...) are
// made from this same list, so the two cannot disagree.
#define RUNNER_SPRITE_SHAPES(X)                     \
  X(Rectangle)                                      \
  X(Rounded)                                        \
  X(Circle)                                         \
  X(Ring)                                           \
  X(Coin)                                           \
  X(Star)                                           \
  X(Arrow)                                          \
  X(Check)                                          \
  X(Cross)                                          \
  X(Text) /* not a sprite: a text's glyphs */       \
  X(Crown)                                          \
  X(Gem)                                            \
  X(Rays)                                           \
  X(Video)                                          \
  X(Heart)                                          \
  X(Picture) /* not a sprite: an image's picture */ \
  X(Hand)

enum class SpriteShape {
#define RUNNER_SPRITE_SHAPE_NAME(name) name,
  RUNNER_SPRITE_SHAPES(RUNNER_SPRITE_SHAPE_NAME)
#undef RUNNER_SPRITE_SHAPE_NAME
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
