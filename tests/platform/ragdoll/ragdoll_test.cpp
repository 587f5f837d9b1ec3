// The ragdoll's three modes on a two-muscle character over real physics, above a floor, and a
// skinned figure handed from its clip to its bodies.
#include "platform/ragdoll/active_ragdoll.h"

#include <gtest/gtest.h>

#include "platform/assets/model.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/render/mesh_renderer.h"
#include "tests/support/art_files.h"

namespace {

class RagdollTest : public ::testing::Test {
 protected:
  RagdollTest() {
    // Built inactive, so every field is set before the creation steps run, as in a scene load.
    engine::Object& root = world.CreateObject("Character");
    root.SetActive(false);
    root.transform().Position({0, 5, 0});
    engine::Object& body = world.CreateObject("Body", &root.transform());
    body.transform().LocalPosition({0, 1, 0});
    hips = &body.AddComponent<engine::Rigidbody>();
    body.AddComponent<engine::CapsuleCollider>().radius = 0.3f;
    engine::Object& head = world.CreateObject("Head", &body.transform());
    head.transform().LocalPosition({0, 1.3f, 0});
    skull = &head.AddComponent<engine::Rigidbody>();
    head.AddComponent<engine::SphereCollider>().radius = 0.25f;
    auto& neck = head.AddComponent<engine::Joint>();
    neck.connectedBody = hips;
    neck.anchor = {0, -0.3f, 0};
    ragdoll = &root.AddComponent<engine::ActiveRagdoll>();
    ragdoll->muscles = {hips, skull};
    ragdoll->pinStrength = 400;
    letGo = &world.CreateObject("LetGo", &root.transform());
    letGo->SetActive(false);
    ragdoll->shownWhileLetGo = letGo;
    root.SetActive(true);
    engine::Object& floor = world.CreateObject("Floor");
    floor.transform().Position({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {40, 1, 40};
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) world.Frame(1 / 60.0f);
  }
  engine::World world;
  engine::Rigidbody* hips;
  engine::Rigidbody* skull;
  engine::ActiveRagdoll* ragdoll;
  engine::Object* letGo;
};

TEST_F(RagdollTest, DisabledMusclesStayOutOfTheSimulationAtThePose) {
  Seconds(1);
  EXPECT_FALSE(hips->Enabled());
  EXPECT_NEAR(hips->transform().Position().y, 6.0f, 1e-4f);
  EXPECT_EQ(world.Service<engine::Ragdolls>().ActiveCount(), 0u);
}

TEST_F(RagdollTest, PinnedMusclesHoldThePoseAndUnpinnedOnesFall) {
  Seconds(0.1f);
  ragdoll->Mode(engine::RagdollMode::Active);
  Seconds(1);
  EXPECT_TRUE(hips->Enabled());
  EXPECT_NEAR(hips->transform().Position().y, 6.0f, 0.1f);
  EXPECT_NEAR(skull->transform().Position().y, 7.3f, 0.15f);
  EXPECT_FALSE(letGo->ActiveSelf());
  ragdoll->pinWeight = 0;
  hips->AddForce({3, 0, 0}, engine::ForceMode::VelocityChange);
  Seconds(0.5f);
  EXPECT_LT(hips->transform().Position().y, 5.0f);
  EXPECT_GT(hips->transform().Position().x, 0.5f);
  // The neck keeps the head with the body while it falls.
  EXPECT_NEAR(glm::distance(hips->transform().Position(), skull->transform().Position()), 1.3f,
              0.2f);
  EXPECT_TRUE(letGo->ActiveSelf());
  // Fallen on the floor it goes to sleep, though its muscles still turn the head every step.
  Seconds(6);
  EXPECT_TRUE(hips->IsSleeping() && skull->IsSleeping());
  ragdoll->Mode(engine::RagdollMode::Disabled);
  EXPECT_FALSE(letGo->ActiveSelf());
}

TEST_F(RagdollTest, KinematicMusclesFollowThePoseWithoutFalling) {
  Seconds(0.1f);
  ragdoll->Mode(engine::RagdollMode::Kinematic);
  Seconds(1);
  EXPECT_NEAR(hips->transform().Position().y, 6.0f, 1e-3f);
  ragdoll->Mode(engine::RagdollMode::Disabled);
  EXPECT_FALSE(skull->Enabled());
}

// The art files' two-bone strip as a figure: its joints Root and Tip are the muscles, each a
// body, and the strip's clip (Tip turning from upright to lying along +X over a second) is its
// Walk. Knocked mid-clip, the bodies start where the clip had the joints, and from then on the
// skin follows the bodies, not the clip.
TEST(SkinnedRagdollTest, KnockedMidClipTheBodiesStartAtTheClipsPoseAndTheSkinFollowsThem) {
  testing_support::GltfBuilder file = testing_support::BendingStrip();
  file.doc["animations"][0]["name"] = "Walk";
  std::string why;
  const auto model = engine::DecodeModel(file.Glb(), "strip.glb", engine::ModelFileReader(), why);
  ASSERT_TRUE(model) << why;

  engine::World world;
  engine::Object& strip = world.CreateObject("Strip");
  strip.SetActive(false);
  strip.transform().Position({0, 5, 0});
  auto& mesh = strip.AddComponent<engine::MeshRenderer>();
  mesh.model = model.get();
  mesh.node = "Strip";
  auto& animator = strip.AddComponent<engine::Animator>();
  animator.clips = model.get();
  animator.crossFade = 0.0f;
  std::vector<engine::Ref<engine::Rigidbody>> bodies;
  engine::Transform* parent = &strip.transform();
  for (const char* name : {"Root", "Tip"}) {
    engine::Object& joint = world.CreateObject(name, parent);
    if (parent != &strip.transform()) joint.transform().LocalPosition({0, 1, 0});
    bodies.emplace_back(&joint.AddComponent<engine::Rigidbody>());
    joint.AddComponent<engine::SphereCollider>().radius = 0.2f;
    parent = &joint.transform();
  }
  auto& ragdoll = strip.AddComponent<engine::ActiveRagdoll>();
  ragdoll.muscles = bodies;
  strip.SetActive(true);
  const auto seconds = [&](float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) world.Frame(1 / 60.0f);
  };

  animator.SetBool("Walk", true);
  seconds(0.5f);
  engine::Transform& tip = bodies[1]->transform();
  const engine::Quat clipTurn = tip.LocalRotation();
  ASSERT_GT(glm::degrees(glm::angle(clipTurn)), 30.0f);  // Tip well on its way down
  const engine::Vec3 tipAt = tip.Position();
  const engine::Quat tipTurn = tip.Rotation();

  ragdoll.pinWeight = 0;
  ragdoll.muscleWeight = 0;
  ragdoll.Mode(engine::RagdollMode::Active);
  EXPECT_LT(glm::distance(tip.Position(), tipAt), 1e-4f);
  EXPECT_GT(std::abs(glm::dot(tip.Rotation(), tipTurn)), 1 - 1e-6f);

  // A quarter second on, the clip would have turned Tip 22 degrees further; falling freely, the
  // bodies keep the pose they started in and drop.
  seconds(0.25f);
  std::vector<engine::Mat4> joints;
  mesh.PoseSkin(model->skins[0], joints);
  ASSERT_EQ(joints.size(), 2u);
  const engine::Mat4 toStrip = strip.transform().WorldToLocal();
  for (size_t j = 0; j < 2; ++j) {
    const engine::Mat4 body = glm::translate(engine::Mat4(1.0f), bodies[j]->Position()) *
                              glm::mat4_cast(bodies[j]->Rotation());
    const engine::Mat4 expected = toStrip * body * model->skins[0].inverseBind[j];
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_NEAR(joints[j][c][r], expected[c][r], 1e-4f) << j;
  }
  EXPECT_LT(joints[0][3].y, -0.2f);  // the clip never moves Root
  EXPECT_GT(
      std::abs(glm::dot(glm::inverse(bodies[0]->Rotation()) * bodies[1]->Rotation(), clipTurn)),
      1 - 1e-4f);
}

}  // namespace
