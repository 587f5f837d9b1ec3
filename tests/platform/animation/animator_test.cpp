/*
 * Checks engine::Animator through its public calls and the poses it leaves on a small character,
 * stepping a world by fixed 60 Hz frames. The first fixture gives the animator no clips and
 * watches which state the Walk flag and the Win and Lose triggers select. A second fixture builds
 * on it and adds clips from a glTF model made in memory, to check sampling, looping and
 * cross-fades against known angles. State changes are read straight after the call, poses only
 * after frames have run. PlayingCount tells whether the animator is being advanced at all.
 */
#include "platform/animation/animator.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "tests/support/art_files.h"

namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    // The animator sits on the root while the tests read poses from its descendants. "LegL" has to
    // match the node name in FileClipTest's model, which is what ties a clip to this object.
    engine::Object& character = world.CreateObject("Character");
    body = &world.CreateObject("Body", &character.transform());
    leg = &world.CreateObject("LegL", &body->transform());
    leg->transform().LocalPosition({0.2f, -0.5f, 0});
    animator = &character.AddComponent<engine::Animator>();
  }
  // One frame is 1/60 s, so 30 frames make half a second of world time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1 / 60.0f);
  }
  // The world owns the objects and the animator; the pointers below are only views into it.
  engine::World world;
  engine::Object* body;
  engine::Object* leg;
  engine::Animator* animator;
};

TEST_F(AnimatorTest, WalkFollowsTheBooleanAndWinTheTrigger) {
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Idle);
  animator->SetBool("Walk", true);
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Walk);
  // About 0.12 s of walking, enough for the leg to have swung by more than a degree.
  Frames(7);
  EXPECT_GT(std::abs(leg->transform().LocalEulerAngles().x - 0.0f), 1.0f);
  animator->SetBool("Walk", false);
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Idle);
  // Back at rest, and no longer advanced.
  EXPECT_NEAR(glm::dot(leg->transform().LocalRotation(), engine::kIdentityQuat), 1.0f, 1e-5f);
  EXPECT_EQ(world.Service<engine::Animation>().PlayingCount(), 0u);
  // With the flag and the trigger both set, Win is the state that results, and clearing the flag
  // afterwards does not end it.
  animator->SetBool("Walk", true);
  animator->SetTrigger("Win");
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Win);
  EXPECT_FALSE(animator->TriggerSet("Win"));  // consumed
  animator->SetBool("Walk", false);
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Win);
}

TEST_F(AnimatorTest, LoseHoldsUntilWalkIsSetAgainAndNeverReplacesWin) {
  animator->SetBool("Walk", true);
  animator->SetBool("Walk", false);
  animator->SetTrigger("Lose");
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Lose);
  EXPECT_FALSE(animator->TriggerSet("Lose"));  // consumed
  Frames(20);
  EXPECT_GT(std::abs(body->transform().LocalEulerAngles().x), 5.0f);  // slumped
  // Writing false over false must not count as a change that sends a lost character back to Idle.
  animator->SetBool("Walk", false);
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Lose);
  animator->SetBool("Walk", true);  // a continued run
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Walk);
  // Win is entered from Walk here, and the Lose that follows is ignored.
  animator->SetTrigger("Win");
  animator->SetTrigger("Lose");
  EXPECT_EQ(animator->CurrentState(), engine::Animator::State::Win);
}

TEST_F(AnimatorTest, SpeedScalesTheClipAndTimeScaleZeroFreezesIt) {
  animator->SetBool("Walk", true);
  animator->speed = 2;
  // 30 frames are 0.5 s, and speed 2 makes that 1.0 s of state time.
  Frames(30);
  EXPECT_NEAR(animator->StateTime(), 1.0f, 1e-3f);
  world.time().TimeScale(0);
  // Taken after the time scale is set to 0, so the frozen frames have to reproduce it exactly.
  const engine::Quat pose = leg->transform().LocalRotation();
  Frames(10);
  EXPECT_EQ(leg->transform().LocalRotation(), pose);
}

TEST_F(AnimatorTest, AnIdleAnimatorIsNotAdvancedAndADeactivatedOneStops) {
  Frames(3);
  EXPECT_EQ(world.Service<engine::Animation>().PlayingCount(), 0u);
  animator->SetBool("Walk", true);
  EXPECT_EQ(world.Service<engine::Animation>().PlayingCount(), 1u);
  // Activity alone takes the animator out of the playing set and puts it back: Walk is not set
  // again, yet the count returns to 1.
  animator->object().SetActive(false);
  EXPECT_EQ(world.Service<engine::Animation>().PlayingCount(), 0u);
  animator->object().SetActive(true);
  EXPECT_EQ(world.Service<engine::Animation>().PlayingCount(), 1u);
}

}  // namespace

// A figure whose clips come from a file: "Walk" turns LegL about X from 0 to 90 degrees over a
// second, "Win" holds it at -90; the leg stands where the template puts it.
class FileClipTest : public AnimatorTest {
 protected:
  FileClipTest() {
    testing_support::GltfBuilder b;
    // sin 45 = cos 45 = sqrt(0.5). glTF stores quaternions as x, y, z, w, so (half, 0, 0, half) is
    // a turn of 90 degrees about X.
    const float half = std::sqrt(0.5f);
    const int times = b.Floats({0.0f, 1.0f}, "SCALAR", 1);
    const int walk = b.Floats({0, 0, 0, 1, half, 0, 0, half}, "VEC4", 4);
    // The same key at both times keeps the pose constant for the whole clip.
    const int win = b.Floats({-half, 0, 0, half, -half, 0, 0, half}, "VEC4", 4);
    b.doc["nodes"] = {{{"name", "Figure"}, {"children", {1}}},
                      {{"name", "LegL"}, {"translation", {0.2, -0.5, 0}}}};
    // Both clips share the time keys and drive node 1, which is LegL by its position in the node
    // list above.
    for (const auto& [name, output] : {std::pair{"Walk", walk}, {"Win", win}}) {
      nlohmann::json clip = {{"name", name}};
      clip["samplers"].push_back({{"input", times}, {"output", output}});
      clip["channels"].push_back({{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}});
      b.doc["animations"].push_back(clip);
    }
    std::string why;
    // The model is self-contained, so the callback for outside files just reports failure.
    model = engine::DecodeModel(
        b.Glb(), "f.glb",
        [](const std::string&, std::vector<uint8_t>&, std::string&) { return false; }, why);
    EXPECT_TRUE(model) << why;
    // The animator gets a bare pointer; the model member keeps the clips alive while frames run.
    animator->clips = model.get();
    animator->crossFade = 0.5f;
  }
  // Signed angle about X in degrees. The angle itself comes out positive, so the axis supplies the
  // sign: a turn of -90 is read as 90 about -X.
  float LegX() const {
    return glm::degrees(glm::angle(leg->transform().LocalRotation())) *
           glm::sign(glm::axis(leg->transform().LocalRotation()).x);
  }
  std::shared_ptr<const engine::Model> model;
};

TEST_F(FileClipTest, StatesPlayTheirClipsByNameAndBlendIntoEachOther) {
  // No Idle clip in the file: standing still costs nothing.
  EXPECT_EQ(world.Service<engine::Animation>().PlayingCount(), 0u);
  animator->SetBool("Walk", true);
  Frames(75);  // 1.25 s: the clip has looped to a quarter, the fade is long done
  EXPECT_NEAR(LegX(), 22.5f, 2.0f);
  Frames(15);  // half way through the clip
  EXPECT_NEAR(LegX(), 45.0f, 2.0f);
  EXPECT_NEAR(leg->transform().LocalPosition().y, -0.5f, 1e-5f);
  // Win cross-fades from 45 to -90 over half a second: a quarter of the way after 7.5 frames.
  animator->SetTrigger("Win");
  // 15 frames are half of the 0.5 s fade: 45 - 67.5 = -22.5. This holds only if the outgoing walk
  // pose stays at 45; a walk still running would have reached 67.5 and blended to -11.25, outside
  // the tolerance.
  Frames(15);
  EXPECT_NEAR(LegX(), 45.0f - 0.5f * 135.0f, 3.0f);
  // 45 frames since the trigger, well past the 30 of the fade, so Win's pose stands alone.
  Frames(30);
  EXPECT_NEAR(LegX(), -90.0f, 1.0f);
}
