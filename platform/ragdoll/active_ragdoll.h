// An active ragdoll: a character's parts as muscles, each with its own rigid body and collider,
// joined by joints, that either stand out of the simulation or are simulated and pulled towards
// the character's pose.
//
// Modes:
//   Disabled   the bodies are out of the simulation and the muscles sit at the pose (the
//              character's own transform and animation move them); costs nothing per step.
//   Kinematic  the bodies follow the pose and push what they meet, without being pushed.
//   Active     the bodies are simulated. Each step the pin weight pulls every muscle towards its
//              place in the pose (0 lets it go), and the muscle weight turns every muscle but
//              the first back towards its pose relative to its parent muscle (limbs keep some
//              stiffness while the body tumbles).
// The mapping weight says how much the visible character follows the ragdoll; the muscles are
// the character's visible parts here, so it is kept for content and has no effect of its own.
#pragma once

#include <vector>

#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

class Collider;

enum class RagdollMode { Active, Kinematic, Disabled };

class ActiveRagdoll : public Component {
 public:
  float mappingWeight = 1.0f;
  float pinWeight = 1.0f;
  float muscleWeight = 1.0f;
  // The muscles' bodies, the root muscle (hips or body) first.
  std::vector<Ref<Rigidbody>> muscles;
  // How hard a pin weight of 1 pulls a muscle to its place (a spring rate, 1/s^2).
  float pinStrength = 60.0f;
  // How hard a muscle weight of 1 turns a muscle back to its pose (1/s^2).
  float muscleStrength = 40.0f;

  RagdollMode Mode() const { return mode_; }
  void Mode(RagdollMode mode);

  // Applies the pin and muscle pulls for one physics step; the Ragdolls service calls it.
  void Pull(float dt);

 protected:
  void OnCreate() override;
  void OnDisable() override;

 private:
  struct Pose {
    Vec3 localPosition{0.0f};  // relative to this object
    Quat localRotation = kIdentityQuat;
    int parent = -1;                        // the muscle this one hangs from, or -1
    Quat relativeRotation = kIdentityQuat;  // to its parent muscle
  };
  void RecordPose();
  void ToPose();

  RagdollMode mode_ = RagdollMode::Disabled;
  bool recorded_ = false;
  std::vector<Pose> pose_;
};

// The ragdolls in Active mode, pulled once every physics step.
class Ragdolls : public WorldService {
 public:
  explicit Ragdolls(World& world);
  ~Ragdolls() override;
  void Add(ActiveRagdoll& ragdoll);
  void Remove(ActiveRagdoll& ragdoll);
  size_t ActiveCount() const { return active_.size(); }

 private:
  friend class ActiveRagdoll;
  static constexpr size_t kReserve = 64;

  World& world_;
  int systemId_;
  std::vector<Ref<ActiveRagdoll>> active_;
  std::vector<Collider*> scratch_;
};

}  // namespace engine
