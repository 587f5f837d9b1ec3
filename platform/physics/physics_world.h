// The physics world of one engine world: gravity, and one Bullet step per fixed step followed by
// the contact and trigger callbacks of that step.
//
//   engine::PhysicsWorld& physics = world.Service<engine::PhysicsWorld>();
//   physics.Gravity({0, -20, 0});
//
// Rigidbody, Collider and Joint components make it on first use; nothing else needs to.
#pragma once

#include <memory>

#include "platform/core/world.h"
#include "platform/math/math.h"

namespace engine {

namespace physics_detail {
class Simulation;
}

class PhysicsWorld : public WorldService {
 public:
  // Registers the physics step with the world's fixed steps, and the drawn poses (DrawnPoses)
  // of the bodies that moved in the last step.
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  // The acceleration every body with useGravity feels; (0, -9.81, 0) unless set.
  Vec3 Gravity() const;
  void Gravity(const Vec3& gravity);
  // A dynamic body that falls below this height (-50 unless set) leaves the world after the
  // step: its object is deactivated. Whatever has fallen off a level would otherwise fall,
  // awake and costing a step's work, for ever.
  float KillDepth() const;
  void KillDepth(float y);
  // Bodies the kill depth has deactivated so far.
  long Fallen() const;
  // Collision objects Bullet steps now. Small static colliders and sleeping bodies far from
  // anything that moves are parked outside it, so this stays small on a long level.
  int SimulatedObjects() const;
  // Pairs of bodies and colliders whose bounds overlap, as the physics engine keeps them, and
  // the most it keeps at once (100,000 unless set): past that, new pairs do not collide until
  // fewer touch, and one warning says so. A pile of bodies on one spot stays bounded.
  int TouchingPairs() const;
  int MaxTouchingPairs() const;
  void MaxTouchingPairs(int limit);
  // Times the physics engine's heap has asked the system for memory, all worlds together: it
  // reuses what it frees, so this stays flat while a level runs.
  static long HeapRequests();

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class Joint;
  static physics_detail::Simulation& Of(World& world);

  World& world_;
  std::unique_ptr<physics_detail::Simulation> sim_;
  int systemId_;
  int drawBeginId_;
  int drawEndId_;
};

}  // namespace engine
