// The launch velocity that sends a projectile from a start point over an apex of a given
// height onto a target point under the physics gravity, with the flight time; and a test
// component that places its object at a random point 2 units from the origin.
#pragma once

#include "platform/core/world.h"

namespace game {

class Launch : public engine::Component {
 public:
  class LaunchData {
   public:
    LaunchData(const engine::Vec3& initialVelocity, float timeToTarget)
        : initialVelocity_(initialVelocity), timeToTarget_(timeToTarget) {}
    const engine::Vec3& initialVelocity() const { return initialVelocity_; }
    float timeToTarget() const { return timeToTarget_; }

   private:
    engine::Vec3 initialVelocity_;
    float timeToTarget_;
  };

  // Needs gravity pointing down, h above 0 and the apex above both points; outside that the
  // square roots give NaN, which the caller must avoid.
  static LaunchData CalculateLaunchData(const engine::Vec3& _targetPos,
                                        const engine::Vec3& _currentPos, float _h);
};

class TestRandomPosition : public engine::Component {
 protected:
  void OnFirstFrame() override;
};

}  // namespace game
