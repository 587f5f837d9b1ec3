/*
 * Enters a collider into its world's Simulation when enabled, takes it out when disabled, and
 * builds the Bullet shape for each kind of collider. The builders work from the absolute scale, so
 * a mirrored object gets the same shape as an unmirrored one. None of them applies center.
 */
#include "platform/physics/collider.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/simulation.h"

namespace engine {

namespace {

float LargestAxis(const Vec3& v) {
  return std::max({v.x, v.y, v.z});
}

}  // namespace

Collider::Collider() : state_(std::make_unique<physics_detail::ColliderState>(*this)) {}

Collider::~Collider() = default;

Rigidbody* Collider::AttachedRigidbody() const {
  return state_->body ? &state_->body->component : nullptr;
}

void Collider::OnEnable() {
  PhysicsWorld::Of(world()).Enter(*this);
}

void Collider::OnDisable() {
  PhysicsWorld::Of(world()).Leave(*this);
}

btCollisionShape& BoxCollider::MakeShape(const Vec3& scale, physics_detail::ShapeSlot& slot) const {
  const Vec3 half = glm::abs(size * scale) * 0.5f;
  auto& box = slot.Make<btBoxShape>(physics_detail::ToBt(half));
  // Bullet keeps the margin inside the box: a box thinner than it would turn inside out.
  const float thinnest = std::min({half.x, half.y, half.z});
  if (thinnest < box.getMargin()) box.setMargin(thinnest);
  return box;
}

btCollisionShape& SphereCollider::MakeShape(const Vec3& scale,
                                            physics_detail::ShapeSlot& slot) const {
  return slot.Make<btSphereShape>(radius * LargestAxis(glm::abs(scale)));
}

btCollisionShape& CapsuleCollider::MakeShape(const Vec3& scale,
                                             physics_detail::ShapeSlot& slot) const {
  // A direction outside 0..2 is clamped to the nearest axis, which keeps the indexing of s in
  // range and leaves only Y to the default case below.
  const int axis = std::clamp(direction, 0, 2);
  const Vec3 s = glm::abs(scale);
  // The wider of the two cross axes scales the radius, since a capsule's section stays round. With
  // radius 0.5, height 2, direction 1 and scale (1, 2, 3), across is 3, r is 1.5 and straight is 4
  // - 3 = 1.
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const float r = radius * across;
  // Bullet measures only the straight part between the caps.
  const float straight = std::max(0.0f, height * s[axis] - 2 * r);
  switch (axis) {
    case 0:
      return slot.Make<btCapsuleShapeX>(r, straight);
    case 2:
      return slot.Make<btCapsuleShapeZ>(r, straight);
    default:
      return slot.Make<btCapsuleShape>(r, straight);
  }
}

}  // namespace engine
