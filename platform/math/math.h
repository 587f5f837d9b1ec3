// Vectors, quaternions and colours for the whole game, on GLM.
// Euler angles are in degrees and apply Z, then X, then Y (roll, pitch, yaw) everywhere,
// content files included.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Rotation from Euler angles in degrees: Z first, then X, then Y.
Quat QuatFromEuler(const Vec3& degrees);
// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of QuatFromEuler.
Vec3 EulerFromQuat(const Quat& q);

inline constexpr Quat kIdentityQuat{1.0f, 0.0f, 0.0f, 0.0f};

// The rotation that turns +Z towards `forward` with +Y as close to `up` as it can be. A zero
// forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Spherical interpolation along the shorter arc; t is clamped to 0..1.
Quat Slerp(const Quat& from, const Quat& to, float t);

// An axis-aligned box in world space.
struct Bounds {
  Vec3 center{0.0f};
  Vec3 size{0.0f};
  Vec3 Min() const { return center - size * 0.5f; }
  Vec3 Max() const { return center + size * 0.5f; }
};
// The world box around a local box after a transform.
Bounds TransformBounds(const Mat4& localToWorld, const Bounds& local);

}  // namespace engine
