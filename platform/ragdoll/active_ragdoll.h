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
// the character's visible parts here (the objects it draws, or a skinned mesh's joints), so it
// is kept for content and has no effect of its own.
//
// Going from Disabled to simulated, each body starts where its muscle stands at that moment
// (mid-clip, where an animator had it), and for as long as the ragdoll is Active the animators
// on its object and below are paused, so the bodies alone move the muscles and what they draw;
// they play on from where they were once it is Kinematic or Disabled again.
//
// An object can be shown only while the ragdoll is let go (active, pin weight 0): the shadows of
// the separate parts, which would pile up under a standing character.
#pragma once

#include <vector>

#include "platform/animation/animator.h"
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
  // Active exactly while the ragdoll is let go; empty shows nothing.
  Ref<Object> shownWhileLetGo;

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
  // Pauses the enabled animators from here down, or plays again those it paused.
  void PauseAnimators(bool pause);
  void ShowLetGo(bool letGo);

  RagdollMode mode_ = RagdollMode::Disabled;
  bool recorded_ = false;
  std::vector<Pose> pose_;
  std::vector<Ref<Animator>> paused_;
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
  std::vector<Animator*> animators_;
};

}  // namespace engine
