/*
 * Enters a joint into its world's Simulation when enabled and takes it out when disabled; the
 * pose-holding work happens in the Simulation.
 */
#include "platform/physics/joint.h"

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/simulation.h"

namespace engine {

Joint::Joint() : state_(std::make_unique<physics_detail::JointState>()) {}

Joint::~Joint() = default;

void Joint::OnEnable() {
  PhysicsWorld::Of(world()).Enter(*this);
}

void Joint::OnDisable() {
  PhysicsWorld::Of(world()).Leave(*this);
}

}  // namespace engine
