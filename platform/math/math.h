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

}  // namespace engine
