// Where an object is: its parent and children, and its position, rotation and scale, local to
// the parent and in the world.
#pragma once

#include <string_view>
#include <vector>

#include "platform/math/math.h"

namespace engine {

class Object;

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Object& object() const { return *owner_; }

  Transform* Parent() const { return parent_; }
  Transform& Root();
  const Transform& Root() const { return const_cast<Transform*>(this)->Root(); }
  // Re-parents this transform (nullptr: a root). With worldStays the world pose is kept.
  void SetParent(Transform* parent, bool worldStays = true);
  size_t ChildCount() const { return children_.size(); }
  Transform& Child(size_t index) const { return *children_[index]; }
  const std::vector<Transform*>& Children() const { return children_; }
  size_t SiblingIndex() const;
  // Moves this transform to the end of its parent's children (drawn last, on top).
  void SetAsLastSibling();
  // The descendant at a "/"-separated path of names below this transform, or nullptr.
  Transform* Find(std::string_view path) const;
  // The descendant of this name at any depth, nearer ones first, or nullptr. Allocates nothing.
  Transform* FindBelow(std::string_view name) const;
  bool IsChildOf(const Transform& ancestor) const;

  const Vec3& LocalPosition() const { return localPosition_; }
  void LocalPosition(const Vec3& p) { localPosition_ = p; }
  const Quat& LocalRotation() const { return localRotation_; }
  void LocalRotation(const Quat& q) { localRotation_ = q; }
  const Vec3& LocalScale() const { return localScale_; }
  void LocalScale(const Vec3& s) { localScale_ = s; }
  Vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation_); }
  void LocalEulerAngles(const Vec3& degrees) { localRotation_ = QuatFromEuler(degrees); }

  Vec3 Position() const;
  void Position(const Vec3& world);
  Quat Rotation() const;
  void Rotation(const Quat& world);
  Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  void EulerAngles(const Vec3& degrees) { Rotation(QuatFromEuler(degrees)); }
  // Product of the scales up the chain (exact without rotated, non-uniform parents).
  Vec3 LossyScale() const;
  void SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
    Position(position);
    Rotation(rotation);
  }

  Mat4 LocalMatrix() const;
  Mat4 LocalToWorld() const;
  Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
  Vec3 TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
  Vec3 InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocal() * Vec4(world, 1));
  }
  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

 private:
  friend class World;
  void DetachChild(Transform* child);

  Object* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = kIdentityQuat;
  Vec3 localScale_{1.0f};
};

}  // namespace engine
