/*
 * Checks the ease curves, which map a tween's progress from 0 to 1 onto how much of the change is
 * done. Rules that hold for every curve are tested by walking through the enum's numbers up to
 * kEaseCount: exact ends, no jumps, and names that convert back. A table of known points then pins
 * the shape of single curves, since a wrong curve could still obey the general rules. The last
 * tests cover the lookup from a name to a curve, which has to refuse names it does not know.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/tween/ease.h"

namespace {

using engine::Ease;

Ease EaseAt(int i) {
  // Takes the enum's values to run from 0 to kEaseCount - 1 without gaps; a new ease is then
  // covered by the loops without a change here.
  return static_cast<Ease>(i);
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsExactlyAtOne) {
  for (int i = 0; i < engine::kEaseCount; ++i) {
    const Ease ease = EaseAt(i);
    SCOPED_TRACE(std::string(engine::EaseName(ease)));
    // The ends are compared exactly, not within a tolerance: a tween that stops at 0.9999 would
    // leave its target slightly off for good.
    EXPECT_EQ(engine::Evaluate(ease, 0.0f), 0.0f);
    EXPECT_EQ(engine::Evaluate(ease, 1.0f), 1.0f);
    // Outside 0..1 the ends hold, so an overshooting clock cannot run a value past them.
    EXPECT_EQ(engine::Evaluate(ease, -0.5f), 0.0f);
    EXPECT_EQ(engine::Evaluate(ease, 1.5f), 1.0f);
  }
}

// Piecewise curves (bounce arcs, the halves of InOut) must join up: no step jumps. The finest
// sampling keeps the steep ends of Circ (an infinite slope) below the bound.
TEST(EaseTest, EveryEaseIsContinuous) {
  // Near its steep end InCirc changes by about sqrt(2 / samples) in one step: 0.01 with 20000
  // samples, under the bound of 0.015. With 1000 samples it would be 0.045 and fail without any
  // jump.
  constexpr int kSamples = 20000;
  for (int i = 0; i < engine::kEaseCount; ++i) {
    const Ease ease = EaseAt(i);
    // Zero is each curve's value at t = 0, so the first step, from 0 to the first sample, is
    // checked as well.
    float previous = 0.0f;
    float largestStep = 0.0f;
    float largestAt = 0.0f;
    for (int s = 1; s <= kSamples; ++s) {
      const float t = static_cast<float>(s) / kSamples;
      const float value = engine::Evaluate(ease, t);
      if (std::abs(value - previous) > largestStep) {
        largestStep = std::abs(value - previous);
        // Kept for the failure message, which then says where the curve breaks.
        largestAt = t;
      }
      previous = value;
    }
    EXPECT_LT(largestStep, 0.015f) << engine::EaseName(ease) << " jumps at t = " << largestAt;
  }
}

struct Point {
  Ease ease;
  float t;
  float expected;
};

class EaseValueTest : public ::testing::TestWithParam<Point> {};

TEST_P(EaseValueTest, MatchesItsFormula) {
  const Point& p = GetParam();
  // The tolerance covers both float arithmetic and the six or seven digits to which the expected
  // values are written.
  EXPECT_NEAR(engine::Evaluate(p.ease, p.t), p.expected, 1e-5f)
      << engine::EaseName(p.ease) << " at " << p.t;
}

// The values can be worked out by hand: OutQuad at 0.2 is 1 - 0.8 * 0.8 = 0.36. In the first half
// an InOut curve is its In curve at half size and double speed, so InOutCubic at 0.25 is half of
// InCubic at 0.5, 0.0625. Back and Elastic leave the range 0 to 1 on purpose, so results must not
// be clamped.
INSTANTIATE_TEST_SUITE_P(
    KnownPoints, EaseValueTest,
    ::testing::Values(
        Point{Ease::Linear, 0.3f, 0.3f}, Point{Ease::InSine, 0.5f, 0.292893f},
        Point{Ease::OutSine, 0.5f, 0.707107f}, Point{Ease::InOutSine, 0.25f, 0.146447f},
        Point{Ease::InQuad, 0.5f, 0.25f}, Point{Ease::OutQuad, 0.5f, 0.75f},
        Point{Ease::OutQuad, 0.2f, 0.36f}, Point{Ease::InOutQuad, 0.25f, 0.125f},
        Point{Ease::InOutQuad, 0.75f, 0.875f}, Point{Ease::InCubic, 0.5f, 0.125f},
        Point{Ease::OutCubic, 0.5f, 0.875f}, Point{Ease::InOutCubic, 0.25f, 0.0625f},
        Point{Ease::InQuart, 0.5f, 0.0625f}, Point{Ease::OutQuart, 0.5f, 0.9375f},
        Point{Ease::InOutQuart, 0.75f, 0.96875f}, Point{Ease::InQuint, 0.5f, 0.03125f},
        Point{Ease::OutQuint, 0.5f, 0.96875f}, Point{Ease::InOutQuint, 0.25f, 0.015625f},
        Point{Ease::InExpo, 0.5f, 0.03125f}, Point{Ease::OutExpo, 0.2f, 0.75f},
        Point{Ease::InOutExpo, 0.75f, 0.984375f}, Point{Ease::InCirc, 0.5f, 0.133975f},
        Point{Ease::OutCirc, 0.2f, 0.6f}, Point{Ease::InOutCirc, 0.25f, 0.066987f},
        Point{Ease::InBack, 0.5f, -0.087698f}, Point{Ease::OutBack, 0.5f, 1.087698f},
        Point{Ease::InOutBack, 0.25f, -0.043849f}, Point{Ease::InElastic, 0.5f, -0.015625f},
        Point{Ease::OutElastic, 0.2f, 1.125f}, Point{Ease::OutElastic, 0.5f, 1.015625f},
        Point{Ease::InOutElastic, 0.75f, 1.0078125f}, Point{Ease::InBounce, 0.5f, 0.234375f},
        Point{Ease::OutBounce, 0.2f, 0.3025f}, Point{Ease::OutBounce, 0.5f, 0.765625f},
        Point{Ease::InOutBounce, 0.75f, 0.8828125f},
        // The flash wave reaches the end at 1/5, is back at the start at 2/5.
        Point{Ease::Flash, 0.2f, 1.0f}, Point{Ease::Flash, 0.4f, 0.0f},
        Point{Ease::Flash, 0.5f, 0.5f},
        // (e^(6t) - 1) / (e^6 - 1) and its mirrors.
        Point{Ease::InFlash, 0.5f, 0.0474259f}, Point{Ease::OutFlash, 0.2f, 0.7005422f},
        Point{Ease::OutFlash, 0.4f, 0.9115415f}, Point{Ease::OutFlash, 0.5f, 0.9525741f},
        Point{Ease::InOutFlash, 0.25f, 0.0237129f}));

TEST(EaseTest, NamesRoundTripAndAreDistinct) {
  std::set<std::string> names;
  for (int i = 0; i < engine::kEaseCount; ++i) {
    const Ease ease = EaseAt(i);
    const std::string name(engine::EaseName(ease));
    EXPECT_FALSE(name.empty());
    // insert reports false for a name already in the set. Two eases sharing a name could not both
    // be found again by it.
    EXPECT_TRUE(names.insert(name).second) << name << " named twice";
    EXPECT_EQ(engine::EaseFromName(name), ease) << name;
  }
}

TEST(EaseTest, ContentNamesMapToTheirCurves) {
  EXPECT_EQ(engine::EaseFromName("Linear"), Ease::Linear);
  EXPECT_EQ(engine::EaseFromName("OutQuad"), Ease::OutQuad);
  EXPECT_EQ(engine::EaseFromName("OutElastic"), Ease::OutElastic);
  EXPECT_EQ(engine::EaseFromName("OutFlash"), Ease::OutFlash);
  EXPECT_EQ(engine::EaseFromName("InOutBounce"), Ease::InOutBounce);
  EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
  // The lookup is exact: another case, a trailing blank or a mere family name gives no ease at all
  // rather than a near match or the default.
  for (const char* unknown : {"", "outquad", "OutQuad ", "Elastic", "Spring"})
    EXPECT_EQ(engine::EaseFromName(unknown), std::nullopt) << '"' << unknown << '"';
}

}  // namespace
