// A joint ties the Rigidbody on its object to another body (or to the world) at an anchor: a
// hinge, a ball-and-socket with cone and twist limits, or fixed. Active ragdolls are built from
// these.
//
//   auto& elbow = forearm.AddComponent<engine::Joint>();
//   elbow.type = engine::JointType::Hinge;
//   elbow.connectedBody = &upperArmBody;
//   elbow.anchor = {0, 0.5f, 0};
//   elbow.axis = {1, 0, 0};
//
// The joint forms at the physics step after it is enabled, once both bodies are in the
// simulation, holding them in the relative pose they have then. It is taken out while either
// body is, and forms again in the same relative pose when both are back. The designer values
// are read when it first forms. Joints hold best with the anchor near the body's colliders, as
// on limbs: a small body hung far from its anchor turns too easily and the joint stretches.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
class Simulation;
struct JointState;
}  // namespace physics_detail

enum class JointType {
  Hinge,      // turns about axis only, between lowerAngle and upperAngle
  ConeTwist,  // swings up to swingAngle away from axis and twists up to twistAngle about it
  Fixed,      // holds the relative pose
};

class Joint : public Component {
 public:
  JointType type = JointType::ConeTwist;
  // The other body; empty ties this body to a fixed point of the world.
  Ref<Rigidbody> connectedBody;
  // In this object's local space.
  Vec3 anchor{0.0f};
  Vec3 axis{1.0f, 0.0f, 0.0f};
  // Degrees.
  float lowerAngle = -90.0f;
  float upperAngle = 90.0f;
  float swingAngle = 45.0f;
  float twistAngle = 45.0f;
  // Whether the two bodies still collide with each other.
  bool enableCollision = false;

  Joint();
  ~Joint() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::Simulation;
  std::unique_ptr<physics_detail::JointState> state_;
};

}  // namespace engine
