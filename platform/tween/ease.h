// Eases: curves that shape a tween's progress. Content files name them ("OutQuad", "Linear").
//
// Every curve maps t in 0..1 to a value that is exactly 0 at t = 0 and exactly 1 at t = 1
// (t outside 0..1 is clamped first); in between Back and Elastic go beyond 0..1 on purpose.
//
// Each family below is defined by its In curve; the other two follow from it:
//   Out(t)   = 1 - In(1 - t)
//   InOut(t) = In(2t) / 2 for t < 1/2, else 1 - In(2 - 2t) / 2
//
//   Sine     In(t) = 1 - cos(t * pi / 2)
//   Quad     In(t) = t^2          Cubic  t^3          Quart  t^4          Quint  t^5
//   Expo     In(t) = 2^(10t - 10)
//   Circ     In(t) = 1 - sqrt(1 - t^2)
//   Back     In(t) = (s + 1) t^3 - s t^2, s = 1.70158 (dips about 10% below 0 first)
//   Elastic  In(t) = -2^(10t - 10) * sin((10t - 10.75) * 2pi / 3)
//   Bounce   In(t) = 1 - B(1 - t), where B is the out-bounce: four parabolic arcs of falling
//            height (7.5625 t^2 pieces split at 1/2.75, 2/2.75 and 2.5/2.75)
//   Flash    In(t) = (e^(6t) - 1) / (e^6 - 1): a burst of speed, so OutFlash shoots off and
//            settles smoothly, never turning back (count-ups and coins use it)
//
// Linear is t. The plain Flash is a blink, the flash wave W(t) = (1 - cos((2n + 1) * pi * t)) / 2
// with n = kFlashReturns: it runs to 1 and back to 0 n times before it stays at 1.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutFlash) + 1;

// The ease a tween gets unless it asks for another.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// How often the Flash curves go back to the start before they settle at the end.
inline constexpr int kFlashReturns = 2;

// The eased progress for t in 0..1: exactly 0 at 0 and exactly 1 at 1.
float Evaluate(Ease ease, float t);

// The ease's name as content writes it: the enumerator's name ("OutElastic").
std::string_view EaseName(Ease ease);
// The ease of a name, matched exactly; nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
