/*
 * Solves a ballistic throw in closed form from gravity, apex height and the two end points, and
 * separately scatters a test object around the origin.
 */
#include "game/gameplay/launch.h"

#include <cmath>

#include "platform/physics/physics_world.h"

namespace game {

Launch::LaunchData Launch::CalculateLaunchData(const engine::Vec3& _targetPos,
                                               const engine::Vec3& _currentPos, float _h) {
  const float g = engine::World::Current()->Service<engine::PhysicsWorld>().Gravity().y;
  const float h = _h;
  const float dy = _targetPos.y - _currentPos.y;
  // Time up to the apex plus time down to the target. With gravity -10, h 5 and level end points,
  // each is 1 s and u is 10; a target 6 units away then needs 3 units per second sideways.
  const float t1 = std::sqrt(-2.0f * h / g);
  const float t2 = std::sqrt(2.0f * (dy - h) / g);
  const float T = t1 + t2;
  const float u = std::sqrt(-2.0f * g * h);
  const engine::Vec3 horizontal((_targetPos.x - _currentPos.x) / T, 0.0f,
                                (_targetPos.z - _currentPos.z) / T);
  const float sign = g >= 0 ? 1.0f : -1.0f;
  return {horizontal - engine::Vec3(0, 1, 0) * u * sign, T};
}

void TestRandomPosition::OnFirstFrame() {
  const engine::Vec3 angles = engine::EulerFromQuat(world().random().Rotation());
  transform().Position(glm::normalize(angles) * 2.0f);
}

}  // namespace game
