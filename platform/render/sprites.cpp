/*
 * Turns a sprite name into a shape description by scanning a small table, after taking off an
 * "_outline" ending. A name the table does not answer is then tried as "rounded:" with a radius.
 * What fails both gives nothing, and the caller decides what to draw.
 */
#include "platform/render/sprites.h"

#include <charconv>

namespace engine {

namespace {

struct Named {
  std::string_view name;
  Sprite sprite;
  // Has an "_outline" form.
  bool outlines;
};

// The values follow Sprite's fields: shape, radius, radiusShare, outline, turns. "arrow_left" is
// the right-pointing arrow after 2 quarter turns.
constexpr Named kNamed[] = {
    {"", {SpriteShape::Rectangle}, false},
    {"rounded", {SpriteShape::Rounded, 0.0f, 0.25f}, false},
    {"pill", {SpriteShape::Rounded, 0.0f, 0.5f}, false},
    {"circle", {SpriteShape::Circle}, true},
    {"ring", {SpriteShape::Ring}, false},
    {"coin", {SpriteShape::Coin}, false},
    {"star", {SpriteShape::Star}, true},
    {"crown", {SpriteShape::Crown}, true},
    {"gem", {SpriteShape::Gem}, true},
    {"heart", {SpriteShape::Heart}, true},
    {"hand", {SpriteShape::Hand}, true},
    {"arrow", {SpriteShape::Arrow}, false},
    {"arrow_right", {SpriteShape::Arrow}, false},
    {"arrow_up", {SpriteShape::Arrow, 0.0f, 0.0f, false, 1}, false},
    {"arrow_left", {SpriteShape::Arrow, 0.0f, 0.0f, false, 2}, false},
    {"arrow_down", {SpriteShape::Arrow, 0.0f, 0.0f, false, 3}, false},
    {"check", {SpriteShape::Check}, false},
    {"cross", {SpriteShape::Cross}, false},
    {"video", {SpriteShape::Video}, false},
    {"rays", {SpriteShape::Rays}, false},
};

}  // namespace

std::optional<Sprite> FindSprite(std::string_view name) {
  constexpr std::string_view kOutline = "_outline";
  const bool outline = name.ends_with(kOutline);
  const std::string_view shape = outline ? name.substr(0, name.size() - kOutline.size()) : name;
  for (const Named& n : kNamed) {
    // "ring_outline" is skipped here, as the ring has no outline form, and so ends as no sprite.
    if (n.name != shape || (outline && !n.outlines)) continue;
    Sprite s = n.sprite;
    s.outline = outline;
    return s;
  }
  constexpr std::string_view kRounded = "rounded:";
  if (name.starts_with(kRounded)) {
    const std::string_view number = name.substr(kRounded.size());
    float radius = 0.0f;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), radius);
    // The number must fill the whole rest: "rounded:24" gives radius 24, but "rounded:",
    // "rounded:24px" and "rounded:-1" give nothing.
    if (error == std::errc() && end == number.data() + number.size() && radius >= 0.0f)
      return Sprite{SpriteShape::Rounded, radius, 0.0f};
  }
  return std::nullopt;
}

}  // namespace engine
