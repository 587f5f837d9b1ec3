/*
 * Runs tweens on a small world and checks what they write, when they call back and when they end.
 * Each test starts tweens on the fixture's object or gauge, steps the world by frames of fixed
 * length, and compares the values with sums done by hand. The world's TweenRunner steps the
 * tweens, and its count of active ones shows whether finished, killed or orphaned tweens were let
 * go. Later parts cover tweens that meet on one value, are killed from their own callbacks, lose
 * their target, or throw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace {

using engine::Ease;
namespace Tweens = engine::Tweens;
using engine::Vec3;

// Something a value tween writes to, like an image's fill amount and colour.
class Gauge : public engine::Component {
 public:
  float value = 0;
  engine::Color color;
  // Counts the setter's calls, which tells a tween that does not write from one that writes the
  // same value again.
  int writes = 0;
};

// Degrees a - b, in -180..180.
float AngleBetween(float a, float b) {
  // remainder rounds to the nearest whole turn: 350 against 10 gives 340 - 360 = -20, so angles on
  // either side of 0 compare as close.
  return std::remainder(a - b, 360.0f);
}

class TweenTest : public ::testing::Test {
 protected:
  // A quarter of a second is exact in binary, so four default frames make exactly 1 s and many
  // tests can compare without a tolerance. Frames of 0.1 s do not have this property.
  void Frames(int n, float seconds = 0.25f) {
    for (int i = 0; i < n; ++i) world.Frame(seconds);
  }
  // The getter supplies the start value and the setter receives each new one. Both hold a
  // reference to the gauge, which must therefore live for as long as the tween may call them.
  engine::Tween Fill(Gauge& g, float to, float duration) {
    return Tweens::Float(
        g, [&g] { return g.value; },
        [&g](float v) {
          g.value = v;
          ++g.writes;
        },
        to, duration);
  }
  engine::TweenRunner& runner() { return world.Service<engine::TweenRunner>(); }

  // The order of these members matters. The recorder is made before the world and destroyed after
  // it, and the last three are references into the world, each needing the one before it.
  engine::LogRecorder log;
  engine::World world;
  engine::Object& object = world.CreateObject("Runner");
  engine::Transform& transform = object.transform();
  Gauge& gauge = object.AddComponent<Gauge>();
};

// ---------------------------------------------------------------- ends and eases

class TweenEndTest : public TweenTest, public ::testing::WithParamInterface<Ease> {};

TEST_P(TweenEndTest, ScaleEndsExactlyAtItsTargetThenCompletesOnce) {
  // Frames of 0.1 s do not add up to 1 s exactly; the end must be hit anyway.
  const Vec3 to(1.3f, 0.9f, 2.2f);
  // Each axis has its own start and target, so a mixed-up axis or an end reached by adding up
  // steps would show in the exact comparison.
  transform.LocalScale(Vec3(0.1f, 0.3f, 0.7f));
  int completions = 0;
  Vec3 atCompletion(0.0f);
  Tweens::Scale(transform, to, 1.0f).SetEase(GetParam()).OnComplete([&] {
    ++completions;
    atCompletion = transform.LocalScale();
  });
  // After 0.9 s the tween is still short of its end. The next three frames carry the clock to
  // about 1.2 s, past the end whatever the rounding, with frames to spare for a wrong second
  // completion.
  Frames(9, 0.1f);
  EXPECT_NE(transform.LocalScale(), to);
  EXPECT_EQ(completions, 0);
  Frames(3, 0.1f);
  EXPECT_EQ(transform.LocalScale(), to);
  // The completion callback must already see the final scale, so the last write comes before the
  // call.
  EXPECT_EQ(atCompletion, to);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(runner().ActiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Eases, TweenEndTest,
                         ::testing::Values(Ease::Linear, Ease::OutQuad, Ease::OutElastic,
                                           Ease::OutFlash, Ease::InOutBack, Ease::OutBounce),
                         [](const auto& info) { return std::string(EaseName(info.param)); });

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  transform.LocalScale(Vec3(0.0f));
  Tweens::Scale(transform, Vec3(2.0f), 1.0f);
  Frames(1);
  // OutQuad is 1 - (1 - t) squared: 0.4375 at a quarter of the time and 0.75 at half.
  EXPECT_FLOAT_EQ(transform.LocalScale().x, 2.0f * 0.4375f);
  Frames(1);
  EXPECT_FLOAT_EQ(transform.LocalScale().x, 2.0f * 0.75f);
}

TEST_F(TweenTest, ValueTweensGoThroughGetterAndSetter) {
  gauge.value = 0.2f;
  gauge.color = engine::Color(1, 0, 0, 1);
  Fill(gauge, 0.6f, 0.5f);
  Tweens::Color(
      gauge, [this] { return gauge.color; }, [this](const engine::Color& c) { gauge.color = c; },
      engine::Color(0, 0, 1, 0.5f), 0.5f);
  Frames(1);
  // One frame is half of the 0.5 s, where OutQuad gives 0.75. The value is then 0.2 + 0.3 = 0.5,
  // red falls from 1 to 0.25, and alpha goes from 1 towards 0.5 and stands at 0.625.
  EXPECT_FLOAT_EQ(gauge.value, 0.2f + 0.4f * 0.75f);
  EXPECT_FLOAT_EQ(gauge.color.r, 0.25f);
  EXPECT_FLOAT_EQ(gauge.color.b, 0.75f);
  EXPECT_FLOAT_EQ(gauge.color.a, 0.625f);
  Frames(1);
  // At the end the target itself is written, so no tolerance is needed.
  EXPECT_EQ(gauge.value, 0.6f);
  EXPECT_EQ(gauge.color, engine::Color(0, 0, 1, 0.5f));
}

TEST_F(TweenTest, FromToFloatIgnoresTheCurrentValue) {
  float shown = 99;
  Tweens::Float(gauge, 10.0f, 20.0f, 1.0f, [&](float v) { shown = v; }).SetEase(Ease::Linear);
  Frames(1);
  // A quarter of the way from 10 to 20. The 99 held before plays no part, because this form has no
  // getter.
  EXPECT_FLOAT_EQ(shown, 12.5f);
}

// ---------------------------------------------------------------- time

TEST_F(TweenTest, DelayWaitsThenStartsFromTheValueAtThatMoment) {
  gauge.value = 0;
  int updates = 0;
  Fill(gauge, 20.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.4f).OnUpdate([&] { ++updates; });
  Frames(1);
  EXPECT_EQ(updates, 0);
  // The start is read when the delay ends and not when the tween is made. Had it been read at
  // once, the gauge would jump back towards 0.
  gauge.value = 10;  // changed while the tween still waits
  Frames(1);
  // The delay ended 0.1 s into this frame; the rest of the frame counts.
  EXPECT_EQ(updates, 1);
  // 0.1 s of a 1 s tween from 10 to 20 gives 11; the full frame after it adds 2.5.
  EXPECT_NEAR(gauge.value, 11.0f, 1e-4f);
  Frames(1);
  EXPECT_NEAR(gauge.value, 13.5f, 1e-4f);
}

TEST_F(TweenTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
  Gauge& other = world.CreateObject("Panel").AddComponent<Gauge>();
  Fill(gauge, 1.0f, 1.0f).SetEase(Ease::Linear);
  Fill(other, 1.0f, 1.0f).SetEase(Ease::Linear).SetRealTime();
  world.time().TimeScale(0);
  Frames(2);
  // With a time scale of 0 the setter is not called at all, while the real-time tween has run for
  // 0.5 s.
  EXPECT_EQ(gauge.writes, 0);
  EXPECT_FLOAT_EQ(other.value, 0.5f);
  world.time().TimeScale(1);
  Frames(1);
  // The frozen tween goes on from where it stood: the two stopped frames are not made up for.
  EXPECT_FLOAT_EQ(gauge.value, 0.25f);
  EXPECT_FLOAT_EQ(other.value, 0.75f);
}

struct LoopCase {
  const char* name;
  int loops;
  engine::LoopType type;
  int frames;  // of 0.25 s, on a 1 s tween from 0 to 1
  float value;
  bool completed;
};

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, LoopsWrapAroundTheirStart) {
  const LoopCase& c = GetParam();
  int completions = 0;
  Fill(gauge, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
    ++completions;
  });
  Frames(c.frames);
  // An exact comparison is possible because the frames, and so the linear values, are multiples of
  // a quarter.
  EXPECT_EQ(gauge.value, c.value);
  EXPECT_EQ(completions, c.completed ? 1 : 0);
  EXPECT_EQ(runner().ActiveCount(), c.completed ? 0u : 1u);
}

// The end of a round is the delicate moment. After 4 frames an endless restart reads 0, already in
// its next round, but after 8 frames two finite loops read 1, the end of the last one. A yoyo at
// 1.25 s is a quarter of the way back, 0.75, and two yoyo rounds finish at 0. The 41 frames are
// 10.25 s, so the wrap holds over many rounds.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoopTest,
    ::testing::Values(
        LoopCase{"EndlessRestartsAtItsEnd", -1, engine::LoopType::Restart, 4, 0.0f, false},
        LoopCase{"EndlessRestartWraps", -1, engine::LoopType::Restart, 5, 0.25f, false},
        LoopCase{"EndlessRunsOnAndOn", -1, engine::LoopType::Restart, 41, 0.25f, false},
        LoopCase{"TwoLoopsMidway", 2, engine::LoopType::Restart, 6, 0.5f, false},
        LoopCase{"TwoLoopsEndAtTheEnd", 2, engine::LoopType::Restart, 8, 1.0f, true},
        LoopCase{"YoyoRunsBack", -1, engine::LoopType::Yoyo, 5, 0.75f, false},
        LoopCase{"TwoYoyoLoopsEndAtTheStart", 2, engine::LoopType::Yoyo, 8, 0.0f, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- rotation

struct RotateCase {
  const char* name;
  engine::RotateMode mode;
  float toZ;
  float halfwayZ;  // Euler z in 0..360 at half time
};

class TweenRotateTest : public TweenTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(TweenRotateTest, TurnsTheWayItsModeSays) {
  const RotateCase& c = GetParam();
  Tweens::Rotate(transform, Vec3(0, 0, c.toZ), 1.0f, c.mode).SetEase(Ease::Linear);
  Frames(2);
  // Compared as angles on a circle, since a reading of 360 and one of 0 are the same turn.
  EXPECT_NEAR(AngleBetween(transform.LocalEulerAngles().z, c.halfwayZ), 0.0f, 1e-3f);
  Frames(2);
  const engine::Quat target = engine::QuatFromEuler(Vec3(0, 0, c.toZ));
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped; 1 means equal.
  EXPECT_NEAR(std::abs(glm::dot(transform.LocalRotation(), target)), 1.0f, 1e-6f);
}

// FullTurn goes through the numbers as given: 270 passes 135 at half time. Shortest sees 270 as 90
// backwards, so half time is at -45, which reads 315, and 360 is no turn at all.
INSTANTIATE_TEST_SUITE_P(
    Modes, TweenRotateTest,
    ::testing::Values(RotateCase{"FullTurnPasses180", engine::RotateMode::FullTurn, 360, 180},
                      RotateCase{"ShortestStaysPut", engine::RotateMode::Shortest, 360, 0},
                      RotateCase{"FullTurnGoesTheLongWay", engine::RotateMode::FullTurn, 270, 135},
                      RotateCase{"ShortestGoesBack", engine::RotateMode::Shortest, 270, 315}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, EndlessFullTurnKeepsTurning) {
  Tweens::Rotate(transform, Vec3(0, 0, 360), 6.0f, engine::RotateMode::FullTurn)
      .SetEase(Ease::Linear)
      .SetLoops(-1);
  float largest = 0;
  for (int i = 0; i < 30; ++i) {  // 7.5 s: one whole turn and a quarter
    Frames(1);
    largest = std::max(largest, transform.LocalEulerAngles().z);
  }
  // Each frame turns 15 degrees, so the largest angle sampled before the wrap is 345. A tween that
  // took the short way would not get there.
  EXPECT_GT(largest, 340.0f);
  // 7.5 s at 6 s a turn is 450 degrees, which is 90 past a whole turn.
  EXPECT_NEAR(AngleBetween(transform.LocalEulerAngles().z, 90.0f), 0.0f, 1e-3f);
}

// ---------------------------------------------------------------- punch and jump

class TweenPunchTest : public TweenTest, public ::testing::WithParamInterface<float> {};

TEST_P(TweenPunchTest, SwingsWithinThePunchAndReturnsExactlyToItsStart) {
  const float elasticity = GetParam();
  const Vec3 start(2.0f, 1.5f, 0.7f);
  const Vec3 punch(0.05f, 0.05f, -0.05f);
  transform.LocalScale(start);
  Tweens::PunchScale(transform, punch, 0.5f, 10, elasticity);
  float furthest = 0;  // along the punch, as a fraction of it
  float backmost = 0;  // against it
  // 59 frames of 1/120 s stop just short of the 0.5 s, so the loop sees the swing itself and not
  // its end.
  for (int i = 0; i < 59; ++i) {
    Frames(1, 1.0f / 120);
    const Vec3 offset = transform.LocalScale() - start;
    for (int axis = 0; axis < 3; ++axis) {
      // Dividing by the punch's own component makes the third axis, which is punched downwards,
      // count as forward too.
      const float along = offset[axis] / punch[axis];
      furthest = std::max(furthest, along);
      backmost = std::min(backmost, along);
    }
  }
  EXPECT_LE(furthest, 1.0f + 1e-4f);
  EXPECT_GT(furthest, 0.8f);
  // Elasticity sets how far the swing goes back past the start: with 0 it must not go behind it,
  // with 1 it must reach more than half the punch behind it.
  if (elasticity == 0)
    EXPECT_GE(backmost, -1e-4f);
  else
    EXPECT_LT(backmost, -0.5f * elasticity);
  // These two frames take the clock to 61/120 s, past the end, where the start must be restored
  // exactly and not merely approached.
  Frames(2, 1.0f / 120);
  EXPECT_EQ(transform.LocalScale(), start);
}

INSTANTIATE_TEST_SUITE_P(Elasticity, TweenPunchTest, ::testing::Values(0.0f, 0.5f, 1.0f));

TEST_F(TweenTest, PunchRotationStaysWithinThePunchAndEndsAtItsStart) {
  const engine::Quat start = engine::QuatFromEuler(Vec3(10, 20, 30));
  transform.LocalRotation(start);
  Tweens::PunchRotation(transform, Vec3(5, 5, 5), 0.5f, 10, 1.0f);
  float widest = 0;  // degrees about any axis, away from the start
  for (int i = 0; i < 59; ++i) {
    Frames(1, 1.0f / 120);
    // Undoing the start rotation first leaves just the punch's own turn, whose angles can be held
    // against the 5 degrees asked for.
    const Vec3 offset = engine::EulerFromQuat(glm::inverse(start) * transform.LocalRotation());
    for (int axis = 0; axis < 3; ++axis)
      widest = std::max(widest, std::abs(AngleBetween(offset[axis], 0.0f)));
  }
  EXPECT_LE(widest, 5.0f + 1e-3f);
  EXPECT_GT(widest, 4.0f);
  // As with the scale punch, the first of these frames reaches the end and the second goes past
  // it.
  Frames(2, 1.0f / 120);
  EXPECT_EQ(transform.LocalRotation(), start);
}

TEST_F(TweenTest, JumpArcsAboveTheLineAndLandsExactly) {
  const Vec3 start(2.0f, 1.0f, -3.0f);
  const Vec3 to(0.3f, 0.1f, 0.7f);
  transform.LocalPosition(start);
  Tweens::Jump(transform, to, 1.0f, 1, 1.0f).SetEase(Ease::Linear);
  Frames(2);
  // At half time a linear jump is midway between its ends along the ground and at the top of its
  // arc. The height is added to the line and not to the start: here 0.55 + 1 = 1.55.
  const Vec3 line = (start + to) * 0.5f;
  EXPECT_NEAR(transform.LocalPosition().x, line.x, 1e-5f);
  EXPECT_NEAR(transform.LocalPosition().y, line.y + 1.0f, 1e-5f);
  EXPECT_NEAR(transform.LocalPosition().z, line.z, 1e-5f);
  Frames(2);
  EXPECT_EQ(transform.LocalPosition(), to);
}

TEST_F(TweenTest, SeveralJumpsTouchTheLineBetweenArcs) {
  transform.LocalPosition(Vec3(0.0f));
  // Two jumps share the one second, so each arc takes 0.5 s and quarter-second frames fall on top,
  // ground, top. Both arcs reach the full height.
  Tweens::Jump(transform, Vec3(4, 0, 0), 2.0f, 2, 1.0f).SetEase(Ease::Linear);
  Frames(1);
  EXPECT_NEAR(transform.LocalPosition().y, 2.0f, 1e-5f);  // top of the first arc
  Frames(1);
  EXPECT_NEAR(transform.LocalPosition().y, 0.0f, 1e-5f);  // between the arcs
  Frames(1);
  EXPECT_NEAR(transform.LocalPosition().y, 2.0f, 1e-5f);
}

TEST_F(TweenTest, SnappedJumpMovesInWholeUnitsButLandsOnItsEnd) {
  const Vec3 to(0.5f, 0.0f, 0.0f);
  transform.LocalPosition(Vec3(7.0f, 0.0f, 0.0f));
  // The end at 0.5 is not a whole number, so snapping must apply on the way and be dropped for the
  // last write.
  Tweens::Jump(transform, to, 3.0f, 1, 1.0f, true).SetEase(Ease::OutFlash);
  for (int i = 0; i < 9; ++i) {
    Frames(1, 0.1f);
    const Vec3 p = transform.LocalPosition();
    // A position that equals its own rounding is whole on all three axes, the height of the arc
    // included.
    EXPECT_EQ(p, glm::round(p)) << "frame " << i;
  }
  Frames(2, 0.1f);
  EXPECT_EQ(transform.LocalPosition(), to);
}

// ---------------------------------------------------------------- order, kill, chaining

TEST_F(TweenTest, TheLaterStartedTweenOnAValueWritesLast) {
  transform.LocalScale(Vec3(1.0f));
  Tweens::Scale(transform, Vec3(3.0f), 1.0f).SetEase(Ease::Linear);
  Frames(1);
  Tweens::Scale(transform, Vec3(0.0f), 1.0f).SetEase(Ease::Linear);
  Frames(1);
  // The second reads its start after the first has written this frame's 2.0, then writes
  // last: 2.0 * 0.75.
  EXPECT_FLOAT_EQ(transform.LocalScale().x, 1.5f);
  Frames(3);
  // Both tweens have ended by now. The first wrote 3 as its last value before the second finished,
  // and the second's target is what stays.
  EXPECT_EQ(transform.LocalScale(), Vec3(0.0f));
}

struct KillCase {
  const char* name;
  bool complete;
};

class TweenKillTest : public TweenTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(TweenKillTest, KillEndsEveryTweenOfItsTargetOnly) {
  const bool complete = GetParam().complete;
  engine::Object& bystander = world.CreateObject("Bystander");
  int completions = 0;
  transform.LocalScale(Vec3(1.0f));
  engine::Tween scale = Tweens::Scale(transform, Vec3(2.0f), 1.0f).SetEase(Ease::Linear);
  // The callback is added through the kept handle, which refers to the same running tween.
  scale.OnComplete([&] { ++completions; });
  Tweens::Rotate(transform, Vec3(0, 90, 0), 1.0f).OnComplete([&] { ++completions; });
  Tweens::Scale(bystander.transform(), Vec3(2.0f), 1.0f);
  Frames(1);

  // The count returned covers the scale and the turn of this transform, not the bystander's tween.
  EXPECT_EQ(Tweens::Kill(transform, complete), 2);
  EXPECT_FALSE(scale.Active());
  EXPECT_EQ(completions, complete ? 2 : 0);
  // Without completing, the value stays where the last frame left it, 1.25 after a quarter of the
  // time. Completing writes the end value at once, inside the call.
  EXPECT_EQ(transform.LocalScale(), Vec3(complete ? 2.0f : 1.25f));
  // Two more frames show that nothing killed is stepped again and no completion arrives late.
  Frames(2);
  EXPECT_EQ(transform.LocalScale(), Vec3(complete ? 2.0f : 1.25f));
  EXPECT_EQ(completions, complete ? 2 : 0);
  EXPECT_EQ(runner().ActiveCount(), 1u);  // the bystander's
}

INSTANTIATE_TEST_SUITE_P(Modes, TweenKillTest,
                         ::testing::Values(KillCase{"WithoutCompleting", false},
                                           KillCase{"Completing", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, ATweenMayKillItselfFromItsOwnCallbacks) {
  int updates = 0;
  int completions = 0;
  // The callback below uses this handle by reference. It is called from Frames, when the handle
  // has long been assigned.
  engine::Tween fill = Fill(gauge, 1.0f, 1.0f).SetEase(Ease::Linear);
  fill.OnUpdate([&] {
        ++updates;
        fill.Kill();
      })
      .OnComplete([&] { ++completions; });
  // Its first step is its last: completing from the update callback must not complete twice.
  Tweens::Scale(transform, Vec3(2.0f), 0.25f)
      .OnUpdate([&] { Tweens::Kill(transform, true); })
      .OnComplete([&] { ++completions; });
  Frames(3);
  EXPECT_EQ(updates, 1);
  EXPECT_FLOAT_EQ(gauge.value, 0.25f);
  // The one completion belongs to the scale. The fill was killed without completing, after its
  // first write of 0.25.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(transform.LocalScale(), Vec3(2.0f));
  EXPECT_EQ(runner().ActiveCount(), 0u);
}

// The money counter's swell: kill what runs, grow, and on completion shrink back. A second
// coin arriving mid-swell must not complete the first swell (that would chain twice).
TEST_F(TweenTest, ASwellRestartedMidwayChainsOnceAndSettlesOnItsBeginScale) {
  const Vec3 begin(0.8f);
  transform.LocalScale(begin);
  int chained = 0;
  auto swell = [&] {
    // Killed without completing, so the old callback does not run and start a shrink beside the
    // new swell.
    Tweens::Kill(transform);
    Tweens::Scale(transform, begin * 1.25f, 0.25f).OnComplete([&] {
      ++chained;
      // A tween may be started from within a completion, while the runner is still stepping the
      // others.
      Tweens::Scale(transform, begin, 0.5f);
    });
  };
  swell();
  Frames(1, 0.1f);
  swell();
  EXPECT_EQ(chained, 0);
  // 0.3 s is enough for the 0.25 s swell. The shrink started at its end has not yet changed the
  // scale when this frame is over.
  Frames(3, 0.1f);
  EXPECT_EQ(transform.LocalScale(), begin * 1.25f);
  EXPECT_EQ(chained, 1);
  // 0.6 s outlasts the 0.5 s shrink. The scale returns to the fixed begin value, not to the size
  // found when the second swell started.
  Frames(6, 0.1f);
  EXPECT_EQ(transform.LocalScale(), begin);
  EXPECT_EQ(chained, 1);
  EXPECT_EQ(runner().ActiveCount(), 0u);
}

// ---------------------------------------------------------------- destroyed targets

TEST_F(TweenTest, ACoinDestroyedByItsScaleTweenEndsItsJumpSilently) {
  engine::Object& coin = world.CreateObject("Coin");
  coin.transform().LocalPosition(Vec3(3, 4, 0));
  int jumpCompletions = 0;
  const float delay = 0.25f;
  Tweens::Jump(coin.transform(), Vec3(0.0f), 1.0f, 1, 1.0f)
      .SetEase(Ease::OutFlash)
      .SetDelay(delay)
      .OnComplete([&] { ++jumpCompletions; });
  Tweens::Scale(coin.transform(), Vec3(0.0f), 0.5f)
      .SetEase(Ease::OutFlash)
      .SetDelay(delay)
      .OnComplete([&] { world.Destroy(coin); });
  // 0.75 s is the delay of 0.25 s plus the scale's 0.5 s, so the coin destroys itself in the last
  // of these frames.
  Frames(3);
  EXPECT_EQ(world.Find("Coin"), nullptr);
  // The jump has lost its target but still holds its place until the runner steps it again.
  EXPECT_EQ(runner().ActiveCount(), 1u);
  // By now the jump would have ended, at 1.25 s. That its completion was not called shows it was
  // dropped and not finished.
  Frames(4);
  EXPECT_EQ(jumpCompletions, 0);
  EXPECT_EQ(runner().ActiveCount(), 0u);
}

TEST_F(TweenTest, TweensOfADestroyedTargetEndWithoutTouchingIt) {
  engine::Object& doomed = world.CreateObject("Ragdoll");
  Gauge& weight = doomed.AddComponent<Gauge>();
  int callbacks = 0;
  engine::Tween fill = Fill(weight, 0.6f, 0.5f);
  fill.OnUpdate([&] { ++callbacks; }).OnComplete([&] { ++callbacks; });
  Tweens::PunchPosition(doomed.transform(), Vec3(1.0f), 1.0f).OnUpdate([&] { ++callbacks; });
  world.Destroy(doomed);
  Frames(1);  // destruction waits for the end of the frame: the tweens still step once
  // One update from the fill and one from the punch. The fill's completion would have been due in
  // the next frame and must not come.
  EXPECT_EQ(callbacks, 2);
  Frames(3);
  EXPECT_EQ(callbacks, 2);
  EXPECT_FALSE(fill.Active());
  EXPECT_EQ(runner().ActiveCount(), 0u);
  fill.SetEase(Ease::Linear).Kill(true);  // a stale handle does nothing
  EXPECT_EQ(callbacks, 2);
}

TEST_F(TweenTest, AThrowingSetterOrCompletionIsLoggedAndTheOtherTweensRunOn) {
  // The setter throws on its first call, and a tween that throws is dropped and not tried again;
  // otherwise the error would be logged in each of the three frames.
  Tweens::Float(gauge, 0.0f, 1.0f, 1.0f, [](float) { throw std::runtime_error("no fill"); });
  Tweens::Scale(transform, Vec3(2.0f), 0.25f).OnComplete([] {
    throw std::runtime_error("no coin");
  });
  Gauge& other = world.CreateObject("Counter").AddComponent<Gauge>();
  Fill(other, 1.0f, 1.0f).SetEase(Ease::Linear);
  Frames(3);
  // Both errors fall in the first frame, in the order in which the tweens were started.
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), (std::vector<std::string>{"no fill", "no coin"}));
  EXPECT_FLOAT_EQ(other.value, 0.75f);
  // The counter's tween is the one left. The throwing fill, meant to last 1 s, would still be
  // counted at 0.75 s had it not been dropped.
  EXPECT_EQ(runner().ActiveCount(), 1u);
}

TEST(TweenHandleTest, AHandleOutlivingItsWorldReadsInactive) {
  // Declared outside the block so that it outlives the world, and with it the runner that held its
  // tween.
  engine::Tween kept;
  {
    engine::World world;
    kept = Tweens::Scale(world.CreateObject("Light").transform(), Vec3(2.0f), 1.0f);
    EXPECT_TRUE(kept.Active());
  }
  EXPECT_FALSE(kept.Active());
  // Chained calls on such a handle must do nothing, even a kill that asks for completion, as there
  // is no target left to write to.
  kept.SetEase(Ease::Linear).Kill(true);
}

}  // namespace
