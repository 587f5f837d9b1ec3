/*
 * Turns a tween's time fraction into eased progress, and converts eases to and from their names.
 * One constant table drives it all: the enum value indexes an entry holding a name, a curve and a
 * side. Evaluate settles the ends, then gets the Out and InOut forms by mirroring the one formula
 * that In has for the curve. No state is kept, so calls need no order.
 */
#include "platform/tween/ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

enum class Curve {
  Linear,
  Sine,
  Quad,
  Cubic,
  Quart,
  Quint,
  Expo,
  Circ,
  Back,
  Elastic,
  Bounce,
  FlashWave,
  Flash
};
enum class Side { In, Out, InOut };

struct EaseInfo {
  std::string_view name;
  Curve curve;
  Side side;
};

// In enum order, so an Ease indexes its own entry.
constexpr std::array<EaseInfo, kEaseCount> kEases = {{
    {"Linear", Curve::Linear, Side::In},         {"InSine", Curve::Sine, Side::In},
    {"OutSine", Curve::Sine, Side::Out},         {"InOutSine", Curve::Sine, Side::InOut},
    {"InQuad", Curve::Quad, Side::In},           {"OutQuad", Curve::Quad, Side::Out},
    {"InOutQuad", Curve::Quad, Side::InOut},     {"InCubic", Curve::Cubic, Side::In},
    {"OutCubic", Curve::Cubic, Side::Out},       {"InOutCubic", Curve::Cubic, Side::InOut},
    {"InQuart", Curve::Quart, Side::In},         {"OutQuart", Curve::Quart, Side::Out},
    {"InOutQuart", Curve::Quart, Side::InOut},   {"InQuint", Curve::Quint, Side::In},
    {"OutQuint", Curve::Quint, Side::Out},       {"InOutQuint", Curve::Quint, Side::InOut},
    {"InExpo", Curve::Expo, Side::In},           {"OutExpo", Curve::Expo, Side::Out},
    {"InOutExpo", Curve::Expo, Side::InOut},     {"InCirc", Curve::Circ, Side::In},
    {"OutCirc", Curve::Circ, Side::Out},         {"InOutCirc", Curve::Circ, Side::InOut},
    {"InBack", Curve::Back, Side::In},           {"OutBack", Curve::Back, Side::Out},
    {"InOutBack", Curve::Back, Side::InOut},     {"InElastic", Curve::Elastic, Side::In},
    {"OutElastic", Curve::Elastic, Side::Out},   {"InOutElastic", Curve::Elastic, Side::InOut},
    {"InBounce", Curve::Bounce, Side::In},       {"OutBounce", Curve::Bounce, Side::Out},
    {"InOutBounce", Curve::Bounce, Side::InOut}, {"Flash", Curve::FlashWave, Side::In},
    {"InFlash", Curve::Flash, Side::In},         {"OutFlash", Curve::Flash, Side::Out},
    {"InOutFlash", Curve::Flash, Side::InOut},
}};

constexpr float kPi = std::numbers::pi_v<float>;

// Each later branch shifts t to its arc's middle and lifts the arc so that neighbours meet: at t =
// 2 / 2.75 the second gives 0.25 + 0.75 and the third 0.0625 + 0.9375, both 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

constexpr float kFlashSharpness = 6.0f;

float FlashWave(float t) {
  // With two returns the cosine runs through 5 half periods: peaks at t = 0.2, 0.6 and 1, zeros at
  // 0.4 and 0.8. The odd count is what makes it end at 1.
  return (1.0f - std::cos(static_cast<float>(2 * kFlashReturns + 1) * kPi * t)) / 2.0f;
}

float In(Curve curve, float t) {
  switch (curve) {
    case Curve::Linear:
      return t;
    case Curve::Sine:
      return 1.0f - std::cos(t * kPi / 2.0f);
    case Curve::Quad:
      return t * t;
    case Curve::Cubic:
      return t * t * t;
    case Curve::Quart:
      return t * t * t * t;
    case Curve::Quint:
      return t * t * t * t * t;
    case Curve::Expo:
      // Tends to 2^-10, about 0.001, near t = 0; the exact 0 comes from Evaluate's early return.
      return std::exp2(10.0f * t - 10.0f);
    case Curve::Circ:
      // Needs t within -1..1, or the root is NaN; Evaluate's range check ensures it.
      return 1.0f - std::sqrt(1.0f - t * t);
    case Curve::Back: {
      constexpr float s = 1.70158f;
      return (s + 1.0f) * t * t * t - s * t * t;
    }
    case Curve::Elastic:
      return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * 2.0f * kPi / 3.0f);
    case Curve::Bounce:
      // The arcs are written in their Out form, so they are mirrored here; Evaluate's Out case
      // mirrors them back.
      return 1.0f - OutBounce(1.0f - t);
    case Curve::FlashWave:
      return FlashWave(t);
    case Curve::Flash:
      // A burst of speed: an exponential rise whose end is 1 exactly.
      return std::expm1(kFlashSharpness * t) / std::expm1(kFlashSharpness);
  }
  return t;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  const EaseInfo& info = kEases[static_cast<size_t>(ease)];
  switch (info.side) {
    case Side::In:
      return In(info.curve, t);
    case Side::Out:
      return 1.0f - In(info.curve, 1.0f - t);
    case Side::InOut:
      // InOutQuad at t = 0.75: In(0.5) = 0.25, so the result is 1 - 0.125 = 0.875. The halves meet
      // at 0.5.
      return t < 0.5f ? In(info.curve, 2.0f * t) / 2.0f
                      : 1.0f - In(info.curve, 2.0f - 2.0f * t) / 2.0f;
  }
  return t;
}

std::string_view EaseName(Ease ease) {
  // The view points at a string literal, so it stays valid for the whole run.
  return kEases[static_cast<size_t>(ease)].name;
}

std::optional<Ease> EaseFromName(std::string_view name) {
  // The index is the enum value because the table keeps enum order.
  for (size_t i = 0; i < kEases.size(); ++i)
    if (kEases[i].name == name) return static_cast<Ease>(i);
  return std::nullopt;
}

}  // namespace engine
