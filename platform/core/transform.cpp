/*
 * Links transforms into a tree and works out world poses from the local ones. Only local position,
 * rotation and scale are stored; each world read walks up the parent chain again, so a change to a
 * parent shows in its descendants at once. World setters convert back through the current parent,
 * so the parent link must be right before they run.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/object.h"

namespace engine {

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

void Transform::SetParent(Transform* parent, bool worldStays) {
  if (parent == parent_) return;
  if (parent && (parent == this || parent->IsChildOf(*this))) return;  // would make a cycle
  // Read through the old parent, before the links change.
  const Vec3 position = Position();
  const Quat rotation = Rotation();
  const Vec3 scale = LossyScale();
  if (parent_) parent_->DetachChild(this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldStays) {
    Position(position);
    Rotation(rotation);
    const Vec3 parentScale = parent_ ? parent_->LossyScale() : Vec3(1.0f);
    // Divided per axis: world scale 6 under a parent of scale 2 gives local 3.
    localScale_ = scale / parentScale;
  }
  // Comes last, so the owner sees the new links and pose.
  owner_->OnParentChanged();
}

// Keeps the order of the other siblings and leaves the child's own parent_ as it was.
void Transform::DetachChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

size_t Transform::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  parent_->DetachChild(this);
  parent_->children_.push_back(this);
}

Transform* Transform::FindBelow(std::string_view name) const {
  // Recursive, not with a list of its own: an animator binds its parts mid-level.
  for (Transform* child : children_)
    if (child->object().Name() == name) return child;
  for (Transform* child : children_)
    if (Transform* found = child->FindBelow(name)) return found;
  return nullptr;
}

// Follows the first child that matches each name and never backtracks to a later namesake. An
// empty path gives this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* c : current->children_) {
      if (c->object().Name() == name) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Vec3 Transform::Position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::Position(const Vec3& world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat Transform::Rotation() const {
  return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::Rotation(const Quat& world) {
  localRotation_ = parent_ ? glm::inverse(parent_->Rotation()) * world : world;
}

Vec3 Transform::LossyScale() const {
  return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

Mat4 Transform::LocalMatrix() const {
  // Each step multiplies on the right, so points are scaled, then rotated, then moved: unrotated,
  // with scale 2 and position x 5, x 1 becomes 7.
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 Transform::LocalToWorld() const {
  return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

}  // namespace engine
