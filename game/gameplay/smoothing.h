// The critically damped smoothing step that the runner and the camera target chase with: the
// usual smooth-damp with the cubic approximation of the exponential and no speed limit. The
// velocity state is updated in place; an overshoot lands exactly on the target at rest.
#pragma once

#include <algorithm>

#include "platform/math/math.h"

namespace game {

struct SmoothStep {
  float e;      // the decay factor
  float omega;  // 2 / smoothing time
};

inline SmoothStep SmoothFactors(float smoothTime, float dt) {
  const float s = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / s;
  const float x = omega * dt;
  return {1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x), omega};
}

inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  const SmoothStep k = SmoothFactors(smoothTime, dt);
  const float d = current - target;
  const float t = (velocity + k.omega * d) * dt;
  velocity = (velocity - k.omega * t) * k.e;
  float out = target + (d + t) * k.e;
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

inline engine::Vec3 SmoothDamp(const engine::Vec3& current, const engine::Vec3& target,
                               engine::Vec3& velocity, float smoothTime, float dt) {
  const SmoothStep k = SmoothFactors(smoothTime, dt);
  const engine::Vec3 d = current - target;
  const engine::Vec3 t = (velocity + k.omega * d) * dt;
  velocity = (velocity - k.omega * t) * k.e;
  engine::Vec3 out = target + (d + t) * k.e;
  if (glm::dot(target - current, out - target) > 0) {
    out = target;
    velocity = engine::Vec3(0.0f);
  }
  return out;
}

}  // namespace game
