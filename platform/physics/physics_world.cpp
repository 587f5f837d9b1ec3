/*
 * Owns one world's Simulation and drives it through three systems: one steps it by the fixed delta
 * time, and a pair places the drawn poses before drawing and restores the real ones after. Nearly
 * everything else forwards to the Simulation; the heap count is the exception, being shared by all
 * worlds.
 */
#include "platform/physics/physics_world.h"

#include "platform/physics/bullet_memory.h"
#include "platform/physics/simulation.h"

namespace engine {

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world),
      sim_(std::make_unique<physics_detail::Simulation>()),
      systemId_(world.AddSystem(SystemPhase::Physics,
                                [this] { sim_->Step(world_.time().FixedDeltaTime()); })),
      drawBeginId_(world.AddSystem(SystemPhase::DrawBegin,
                                   [this] { sim_->PlaceDrawn(world_.StepPhase()); })),
      drawEndId_(world.AddSystem(SystemPhase::DrawEnd, [this] { sim_->RestoreDrawn(); })) {}

// The three systems captured this and call through sim_, so they must be gone from the world
// before the members are destroyed.
PhysicsWorld::~PhysicsWorld() {
  world_.RemoveSystem(systemId_);
  world_.RemoveSystem(drawBeginId_);
  world_.RemoveSystem(drawEndId_);
}

Vec3 PhysicsWorld::Gravity() const {
  return sim_->Gravity();
}

void PhysicsWorld::Gravity(const Vec3& gravity) {
  sim_->Gravity(gravity);
}

float PhysicsWorld::KillDepth() const {
  return sim_->KillDepth();
}

void PhysicsWorld::KillDepth(float y) {
  sim_->KillDepth(y);
}

long PhysicsWorld::Fallen() const {
  return sim_->Fallen();
}

long PhysicsWorld::HeapRequests() {
  return physics_detail::BulletHeapRequests();
}

int PhysicsWorld::SimulatedObjects() const {
  return sim_->ObjectsInWorld();
}

int PhysicsWorld::TouchingPairs() const {
  return sim_->TouchingPairs();
}

int PhysicsWorld::MaxTouchingPairs() const {
  return sim_->MaxTouchingPairs();
}

void PhysicsWorld::MaxTouchingPairs(int limit) {
  sim_->MaxTouchingPairs(limit);
}

// Components reach the Simulation through here, so each world's bodies, colliders and joints meet
// in the same one.
physics_detail::Simulation& PhysicsWorld::Of(World& world) {
  return *world.Service<PhysicsWorld>().sim_;
}

}  // namespace engine
