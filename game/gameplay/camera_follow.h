// Moves its object towards a followed object plus an offset, by a frame-rate-scaled linear
// interpolation, then drives the camera rig by hand once all per-frame work is done, so the rig
// always sees this frame's positions.
#pragma once

#include "platform/camera/camera.h"
#include "platform/content/registry.h"
#include "platform/core/world_static.h"

namespace game {

class CameraFollow : public engine::Component {
 public:
  engine::Ref<engine::CameraBrain> RigBrain;
  engine::Ref<engine::Object> _targetToFollow;
  float _followSpeed = 5.0f;
  engine::Vec3 _offset{0.0f};
  engine::Vec3 _targetOffset{0.0f};

  static CameraFollow* Instance() { return _instance.Get(); }
  static void Describe(engine::TypeDescriptor<CameraFollow>& d);

  static float Remap(float x, float A, float B, float C, float D) {
    return (x - A) / (B - A) * (D - C) + C;
  }

 protected:
  void OnCreate() override;
  void OnFirstFrame() override { _targetOffset = _offset; }
  void OnUpdate() override;
  void OnLateUpdate() override;

 private:
  static inline engine::WorldStatic<engine::Ref<CameraFollow>> _instance;
};

// Eases its object's local x towards half of another object's local x.
class CameraTargetBehaviour : public engine::Component {
 public:
  engine::Ref<engine::Object> TargetToFollow;

  static void Describe(engine::TypeDescriptor<CameraTargetBehaviour>& d) {
    d.Field("TargetToFollow", &CameraTargetBehaviour::TargetToFollow);
  }

 protected:
  void OnUpdate() override;
};

// At the finish the camera comes round to the runner, who turns to face it: CameraFollow eases
// to Offset at its own speed. Played by the finish's trigger; a level without one keeps its
// camera where it was.
class FinishCameraMove : public engine::Component {
 public:
  engine::Vec3 Offset{0.0f, 4.0f, -6.0f};

  static void Describe(engine::TypeDescriptor<FinishCameraMove>& d) {
    d.Field("Offset", &FinishCameraMove::Offset).Method("Play", &FinishCameraMove::Play);
  }
  void Play() {
    if (CameraFollow* follow = CameraFollow::Instance()) follow->_offset = Offset;
  }
};

}  // namespace game
