// Colliders: the shapes physics sees, and what contact callbacks report.
//
//   auto& box = object.AddComponent<engine::BoxCollider>();
//   box.size = {2, 1, 2};
//   object.Tag("Finish");     // a collider's tag is its object's tag
//   box.isTrigger = true;
//
// A collider belongs to the nearest enabled Rigidbody on its object or above it; without one it
// is static. Several colliders of one body (on its object or on child objects) make one
// compound body. A trigger never pushes anything: it reports overlaps through OnTriggerEnter.
//
// Contacts are reported between a body's collider and any other collider: another body's, a
// static one or a trigger. Static colliders and triggers never report each other, nor do two
// triggers, and a kinematic body reports only dynamic bodies and triggers.
//
// Contact callbacks: after every physics step, each pair of colliders that touches now and did
// not at the last step calls OnCollisionBegin (or OnTriggerEnter when one of them is a trigger)
// on the enabled components of both colliders' objects, and of their bodies' objects when those
// are other objects. A pair that stays in touch is reported once; leaving and touching again
// reports it again. The collider that entered the simulation first is told first. Callbacks may
// change tags, disable colliders, destroy objects or push bodies; a collider disabled by a
// callback gets no further callbacks of that step.
//
// The shape values are read when the collider enters the simulation (the physics step after it
// is enabled), scaled by its object's scale; disable and enable it to apply new ones. A static
// collider stays where it entered.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/math/math.h"

class btCollisionShape;

namespace engine {

class Rigidbody;

namespace physics_detail {
class Simulation;
struct ColliderState;
class ShapeSlot;
}  // namespace physics_detail

// One side's view of a collision that began: the other object, as of the end of the step.
struct Collision {
  Object* gameObject = nullptr;  // the other collider's object
  Transform* transform = nullptr;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the other collider's body, nullptr for a static collider
  Vec3 point{0.0f};                // where they touch, in world space
  Vec3 normal{0.0f};               // from the other collider towards this one
  Vec3 relativeVelocity{0.0f};     // this body's velocity minus the other's, before the step
};

class Collider : public Component {
 public:
  // Centre of the shape in the object's local space.
  Vec3 center{0.0f};
  bool isTrigger = false;

  Collider();
  ~Collider() override;

  // The body this collider is part of, or nullptr while it is static or out of the simulation.
  Rigidbody* AttachedRigidbody() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::Simulation;
  // Builds the shape at this scale (the object's lossy scale), centred on the origin, in the
  // slot.
  virtual btCollisionShape& MakeShape(const Vec3& scale, physics_detail::ShapeSlot& slot) const = 0;

  std::unique_ptr<physics_detail::ColliderState> state_;
};

class BoxCollider : public Collider {
 public:
  // Full edge lengths along the object's local axes.
  Vec3 size{1.0f};

 private:
  btCollisionShape& MakeShape(const Vec3& scale, physics_detail::ShapeSlot& slot) const override;
};

class SphereCollider : public Collider {
 public:
  // Scaled by the largest axis of the object's scale.
  float radius = 0.5f;

 private:
  btCollisionShape& MakeShape(const Vec3& scale, physics_detail::ShapeSlot& slot) const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  // Tip to tip, both caps included; at least 2 × radius.
  float height = 2.0f;
  // The local axis the capsule lies along: 0 = X, 1 = Y, 2 = Z.
  int direction = 1;

 private:
  btCollisionShape& MakeShape(const Vec3& scale, physics_detail::ShapeSlot& slot) const override;
};

}  // namespace engine
