#include "platform/animation/animator.h"

#include <gtest/gtest.h>

namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    engine::Object& character = world.CreateObject("Character");
    body = &world.CreateObject("Body", &character.transform());
    leg = &world.CreateObject("LegL", &body->transform());
    leg->transform().LocalPosition({0.2f, -0.5f, 0});
    animator = &character.AddComponent<engine::Animator>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1 / 60.0f);
  }
  engine::World world;
  engine::Object* body;
  engine::Object* leg;
  engine::Animator* animator;
};

TEST_F(AnimatorTest, WalkFollowsTheBooleanAndWinTheTrigger) {
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Idle);
  animator->SetBool("Walk", true);
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Walk);
  Frames(7);
  EXPECT_GT(std::abs(leg->transform().LocalEulerAngles().x - 0.0f), 1.0f);
  animator->SetBool("Walk", false);
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Idle);
  // Back at rest, and no longer advanced.
  EXPECT_NEAR(glm::dot(leg->transform().LocalRotation(), engine::kIdentityQuat), 1.0f, 1e-5f);
  EXPECT_EQ(world.Service<engine::Animation>().PlayingCount(), 0u);
  animator->SetBool("Walk", true);
  animator->SetTrigger("Win");
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Win);
  EXPECT_FALSE(animator->TriggerSet("Win"));  // consumed
  animator->SetBool("Walk", false);
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Win);
}

TEST_F(AnimatorTest, SpeedScalesTheClipAndTimeScaleZeroFreezesIt) {
  animator->SetBool("Walk", true);
  animator->speed = 2;
  Frames(30);
  EXPECT_NEAR(animator->StateTime(), 1.0f, 1e-3f);
  world.time().TimeScale(0);
  const engine::Quat pose = leg->transform().LocalRotation();
  Frames(10);
  EXPECT_EQ(leg->transform().LocalRotation(), pose);
}

TEST_F(AnimatorTest, AnIdleAnimatorIsNotAdvancedAndADeactivatedOneStops) {
  Frames(3);
  EXPECT_EQ(world.Service<engine::Animation>().PlayingCount(), 0u);
  animator->SetBool("Walk", true);
  EXPECT_EQ(world.Service<engine::Animation>().PlayingCount(), 1u);
  animator->object().SetActive(false);
  EXPECT_EQ(world.Service<engine::Animation>().PlayingCount(), 0u);
  animator->object().SetActive(true);
  EXPECT_EQ(world.Service<engine::Animation>().PlayingCount(), 1u);
}

}  // namespace
