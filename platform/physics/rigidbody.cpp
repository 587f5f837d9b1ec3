/*
 * Gives game code its handle on a Bullet body. Enabling and disabling enter and leave the world's
 * Simulation; while state_->sim is null, the pose comes from the transform, and afterwards from
 * Bullet. Pushes and velocity changes act only on dynamic bodies and wake them, while move targets
 * are stored and the Simulation is told of them.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/simulation.h"

namespace engine {

using physics_detail::ToBt;
using physics_detail::ToVec;

Rigidbody::Rigidbody() : state_(std::make_unique<physics_detail::BodyState>(*this)) {}

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
  PhysicsWorld::Of(world()).Enter(*this);
}

void Rigidbody::OnDisable() {
  PhysicsWorld::Of(world()).Leave(*this);
}

Vec3 Rigidbody::Position() const {
  if (!state_->sim) return transform().Position();
  // Bullet's transform carries an offset from the object's own pose; multiplying by its inverse on
  // the right takes that offset out again.
  return ToVec((state_->rb.getWorldTransform() * state_->offsetInverse).getOrigin());
}

Quat Rigidbody::Rotation() const {
  if (!state_->sim) return transform().Rotation();
  return physics_detail::ToQuat(
      (state_->rb.getWorldTransform() * state_->offsetInverse).getRotation());
}

Vec3 Rigidbody::DrawnPosition() const {
  const auto* sim = state_->sim;
  if (!sim || !sim->MovedLastStep(*state_)) return Position();
  // Blends from the pose before the last step to the current one: moving from x = 2 to x = 4 at
  // phase 0.25 draws at 2.5.
  return glm::mix(state_->fromPosition, Position(), world().StepPhase());
}

void Rigidbody::MovePosition(const Vec3& position) {
  // Only the latest target is kept, and it is stored even while the body is out of the simulation.
  state_->movePosition = position;
  state_->hasMovePosition = true;
  if (state_->sim) state_->sim->NoteMove(*state_);
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  state_->moveRotation = rotation;
  state_->hasMoveRotation = true;
  if (state_->sim) state_->sim->NoteMove(*state_);
}

Vec3 Rigidbody::Velocity() const {
  return ToVec(state_->rb.getLinearVelocity());
}

void Rigidbody::Velocity(const Vec3& velocity) {
  if (!Dynamic()) return;
  state_->rb.setLinearVelocity(ToBt(velocity));
  Wake();
}

Vec3 Rigidbody::AngularVelocity() const {
  return ToVec(state_->rb.getAngularVelocity());
}

void Rigidbody::AngularVelocity(const Vec3& velocity) {
  if (!Dynamic()) return;
  state_->rb.setAngularVelocity(ToBt(velocity));
  Wake();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (!Dynamic()) return;
  switch (mode) {
    case ForceMode::Force:
      state_->rb.applyCentralForce(ToBt(force));
      Wake();
      return;
    // An impulse becomes a velocity change through the inverse mass: 10 on a mass of 2 adds 5.
    // Before joining, a mass of zero or less adds nothing.
    case ForceMode::Impulse:
      // Before the body joins, Bullet does not know its mass yet.
      Velocity(Velocity() +
               force * (state_->sim ? state_->rb.getInvMass() : (mass > 0 ? 1.0f / mass : 0.0f)));
      return;
    case ForceMode::VelocityChange:
      Velocity(Velocity() + force);
      return;
  }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  // Unlike AddForce, this drops the torque if the body has not joined the simulation yet; it is
  // not kept for later.
  if (!Dynamic() || !state_->sim) return;
  switch (mode) {
    case ForceMode::Force:
      state_->rb.applyTorque(ToBt(torque));
      break;
    case ForceMode::Impulse:
      state_->rb.applyTorqueImpulse(ToBt(torque));
      break;
    case ForceMode::VelocityChange:
      state_->rb.setAngularVelocity(state_->rb.getAngularVelocity() + ToBt(torque));
      break;
  }
  Wake();
}

void Rigidbody::Sleep() {
  if (!Dynamic()) return;
  // Forced, because Bullet's plain setter leaves some activation states unchanged. The velocities
  // are cleared so that the body starts from rest when it wakes.
  state_->rb.forceActivationState(ISLAND_SLEEPING);
  state_->rb.setLinearVelocity(btVector3(0, 0, 0));
  state_->rb.setAngularVelocity(btVector3(0, 0, 0));
}

void Rigidbody::WakeUp() {
  if (Dynamic()) Wake();
}

bool Rigidbody::IsSleeping() const {
  return Dynamic() && state_->rb.getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::SetKinematic(bool kinematic) {
  isKinematic = kinematic;
  // The flag alone is enough before joining; a simulated body has to rejoin, and only when its
  // kind really changes.
  if (state_->sim && state_->kinematic != kinematic) state_->sim->Rejoin(*state_);
}

bool Rigidbody::Dynamic() const {
  // In the simulation, the kind the body joined with decides, not the public flag.
  return state_->sim ? !state_->kinematic : !isKinematic;
}

void Rigidbody::Wake() {
  // An awake body keeps its count towards sleep: small pushes every step (a ragdoll's muscles
  // against the ground) must not keep it awake for ever; a big one shows in its speed.
  if (!state_->rb.isActive()) state_->rb.activate(true);
  if (state_->sim) state_->sim->NoteAwake(*state_);
}

}  // namespace engine
