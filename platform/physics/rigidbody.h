// A rigid body: gives its object (and the colliders on it and below it) mass and motion.
//
//   auto& body = object.AddComponent<engine::Rigidbody>();
//   body.mass = 2;
//   body.AddForce({0, 0, 5}, engine::ForceMode::Impulse);
//
// The body joins the simulation at the first physics step after it is enabled, taking its
// object's pose then; disabling it takes it out, and its colliders count as static until it
// is enabled again. A dynamic body owns its object's world pose: after every step in which it
// is awake the pose is written back to the transform, so move it with MovePosition rather than
// through the transform. A kinematic body follows its transform, or MovePosition, at every step
// and pushes dynamic bodies without being pushed. Its centre of mass is the centre of its
// colliders (volume weighted).
//
// The designer values are read when the body joins; to change them on a running body, disable
// and enable it; SetKinematic switches isKinematic in place.
// A kinematic body also rebuilds its shapes when its object's scale changes.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/math/math.h"

namespace engine {

namespace physics_detail {
class Simulation;
struct BodyState;
}  // namespace physics_detail

enum class ForceMode {
  Force,           // newtons, applied over the next step
  Impulse,         // an instant change of momentum: velocity changes by impulse / mass
  VelocityChange,  // an instant change of velocity, whatever the mass
};

class Rigidbody : public Component {
 public:
  // Kilograms; must be above 0 for a dynamic body.
  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  // Joins the simulation asleep: costs nothing per step until something touches it.
  bool startAsleep = false;
  // Fraction of the linear and angular velocity lost per second, 0 to 1.
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;

  Rigidbody();
  ~Rigidbody() override;

  // The object's pose as of the last physics step (the transform before the body joins).
  Vec3 Position() const;
  Quat Rotation() const;
  // Where the object is drawn now (DrawnPoses): between its poses of the last two physics steps,
  // as far as the frame has gone towards the next step; Position() when it did not move in the
  // last step. What follows a body on screen (a camera) follows this, and moves every frame.
  Vec3 DrawnPosition() const;
  // Moves the body there at the next physics step: a kinematic body sweeps there and pushes
  // what it meets, a dynamic one is placed there keeping its velocity. Later calls before the
  // step replace earlier ones.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  // Velocity of the centre of mass; a kinematic body reports the velocity of its last move.
  Vec3 Velocity() const;
  void Velocity(const Vec3& velocity);
  // Radians per second about each world axis.
  Vec3 AngularVelocity() const;
  void AngularVelocity(const Vec3& velocity);
  // Pushes the centre of mass of a dynamic body and wakes it; a kinematic body ignores it.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // Turns a dynamic body about its centre of mass; needs the body in the simulation, since
  // its inertia comes from its colliders.
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  // A sleeping body is not simulated until something touches it or it is woken.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // Switches between kinematic and dynamic at the next physics step.
  void SetKinematic(bool kinematic);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::Simulation;
  // Dynamic as it runs now (as set, before it joins).
  bool Dynamic() const;
  void Wake();

  std::unique_ptr<physics_detail::BodyState> state_;
};

}  // namespace engine
