// A point that chases the runner's body with the smoothing step, at two thirds of the body's x
// and y and at its z: what the camera looks at.
#pragma once

#include "platform/content/registry.h"
#include "platform/physics/rigidbody.h"

namespace game {

class PlayerFollowerCameraTarget : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody> TargetBody;
  float SmoothSpeed = 10.0f;

  static void Describe(engine::TypeDescriptor<PlayerFollowerCameraTarget>& d) {
    d.Field("TargetBody", &PlayerFollowerCameraTarget::TargetBody)
        .Field("SmoothSpeed", &PlayerFollowerCameraTarget::SmoothSpeed);
  }

 protected:
  void OnUpdate() override;

 private:
  engine::Vec3 _refVector{0.0f};
};

}  // namespace game
