// The ragdoll's three modes on a two-muscle character over real physics.
#include "platform/ragdoll/active_ragdoll.h"

#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "platform/physics/joint.h"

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
    root.SetActive(true);
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) world.Frame(1 / 60.0f);
  }
  engine::World world;
  engine::Rigidbody* hips;
  engine::Rigidbody* skull;
  engine::ActiveRagdoll* ragdoll;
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
  ragdoll->pinWeight = 0;
  hips->AddForce({3, 0, 0}, engine::ForceMode::VelocityChange);
  Seconds(0.5f);
  EXPECT_LT(hips->transform().Position().y, 5.0f);
  EXPECT_GT(hips->transform().Position().x, 0.5f);
  // The neck keeps the head with the body while it falls.
  EXPECT_NEAR(glm::distance(hips->transform().Position(), skull->transform().Position()), 1.3f,
              0.2f);
}

TEST_F(RagdollTest, KinematicMusclesFollowThePoseWithoutFalling) {
  Seconds(0.1f);
  ragdoll->Mode(engine::RagdollMode::Kinematic);
  Seconds(1);
  EXPECT_NEAR(hips->transform().Position().y, 6.0f, 1e-3f);
  ragdoll->Mode(engine::RagdollMode::Disabled);
  EXPECT_FALSE(skull->Enabled());
}

}  // namespace
