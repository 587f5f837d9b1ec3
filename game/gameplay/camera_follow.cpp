/*
 * Eases objects with the camera towards what they follow, each frame and scaled by frame time.
 * CameraFollow blends its offset and then its position, and in the late update ticks the camera
 * brain by hand. The two helper components each chase a reduced copy of another object's position,
 * and all three hold still while they have no target.
 */
#include "game/gameplay/camera_follow.h"

#include <algorithm>

#include "game/flow/manager.h"
#include "game/gameplay/player_follower_camera_target.h"
#include "game/gameplay/smoothing.h"

namespace game {

void CameraFollow::Describe(engine::TypeDescriptor<CameraFollow>& d) {
  d.Field("RigBrain", &CameraFollow::RigBrain)
      .Field("_targetToFollow", &CameraFollow::_targetToFollow)
      .Field("_followSpeed", &CameraFollow::_followSpeed)
      .Field("_offset", &CameraFollow::_offset);
}

void CameraFollow::OnCreate() {
  KeepFirstInstance(_instance, *this);
}

void CameraFollow::OnUpdate() {
  // The clamp stops a long frame from overshooting: at speed 5, a 0.02 s frame moves 0.1 of the
  // way, and a 0.3 s frame exactly all of it.
  const float t = std::clamp(world().time().DeltaTime() * _followSpeed, 0.0f, 1.0f);
  _targetOffset = _targetOffset + (_offset - _targetOffset) * t;
  const engine::Object* target = _targetToFollow.Get();
  if (!target) return;
  const engine::Vec3 p = transform().Position();
  // A body is followed where it is drawn, between physics steps, so the camera moves every frame.
  const auto* body = target->GetComponent<engine::Rigidbody>();
  const engine::Vec3 f = body ? body->DrawnPosition() : target->transform().Position();
  transform().Position(p + (f + _targetOffset - p) * t);
}

void CameraFollow::OnLateUpdate() {
  if (engine::CameraBrain* brain = RigBrain.Get()) brain->ManualUpdate();
}

void CameraTargetBehaviour::OnUpdate() {
  const engine::Object* target = TargetToFollow.Get();
  if (!target) return;
  const engine::Vec3 l = transform().LocalPosition();
  const float x = target->transform().LocalPosition().x;
  const float t = std::clamp(2.0f * world().time().DeltaTime(), 0.0f, 1.0f);
  // Only x changes, since y and z blend towards themselves: a target at x 3 pulls this object
  // towards 1.5.
  transform().LocalPosition(l + (engine::Vec3(0.5f * x, l.y, l.z) - l) * t);
}

void PlayerFollowerCameraTarget::OnUpdate() {
  const engine::Rigidbody* body = TargetBody.Get();
  if (!body) return;
  const engine::Vec3 b = body->DrawnPosition();
  const float dt = world().time().DeltaTime();
  transform().Position(SmoothDamp(transform().Position(), {b.x / 1.5f, b.y / 1.5f, b.z}, _refVector,
                                  dt * SmoothSpeed, dt));
}

}  // namespace game
