// A character standing on the track, of one kind. The runner collects it when the kind matches
// its stage and knocks it away as a ragdoll otherwise; the runner entering its trigger wakes the
// ragdoll. A knocked character leaves the world once it has come to rest out of the camera's
// view, so a long level does not pile them up.
#pragma once

#include "platform/content/registry.h"
#include "platform/core/routine.h"
#include "platform/physics/collider.h"
#include "platform/ragdoll/active_ragdoll.h"

namespace game {

class CollectibleCharacter : public engine::Component {
 public:
  float MappingWeight = 1.0f;
  float PinWeight = 1.0f;
  float MuscleWeight = 1.0f;
  engine::Ref<engine::ActiveRagdoll> Ragdoll;
  int CharacterTypeCode = 0;
  float Force = 5.0f;

  static void Describe(engine::TypeDescriptor<CollectibleCharacter>& d);

  // Lets the ragdoll go with an impulse along direction (not normalised: farther is harder).
  void FallDownWithForce(const engine::Vec3& direction);
  // True once knocked away.
  bool Knocked() const { return knocked_; }
  // Every body of its ragdoll lies still (asleep, or slower than a creep) or has fallen out of
  // the world.
  bool AtRest() const;
  // No body of its ragdoll shows on the main camera's screen, nor near its edges.
  bool OutOfView() const;

 protected:
  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  engine::Routine LeaveOnceGone();

 private:
  bool knocked_ = false;
};

}  // namespace game
