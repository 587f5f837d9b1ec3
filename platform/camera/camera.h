// The rendering camera, and a camera rig: virtual cameras say where a camera should be
// (following one object with an offset, looking at another), and a brain on the rendering
// camera places it from the live virtual camera of highest priority, when asked.
#pragma once

#include <optional>

#include "platform/core/world.h"
#include "platform/math/color.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 500.0f;
  Color backgroundColor{0.55f, 0.78f, 0.95f, 1.0f};

  // The camera that draws the scene: the first enabled one.
  static Camera* Main(World& world);
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
  // World to clip space as drawn: the scene is mirrored in x, since our world is left-handed.
  Mat4 ViewProjectionMatrix(float aspect) const;
  // Where a world point shows on a screen of that size, in pixels from the bottom-left corner
  // (as canvas units are); nothing when the point is behind the camera.
  std::optional<Vec2> WorldToScreenPoint(const Vec3& point, Vec2 screenSize) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class VirtualCamera : public Component {
 public:
  int priority = 10;
  // Where the camera sits: the follow target's position plus followOffset (world axes); with
  // no follow target, this object's own position.
  Ref<Object> follow;
  Vec3 followOffset{0.0f, 5.0f, -8.0f};
  // What it looks at: the look-at target's position plus lookAtOffset; with no target, the
  // camera keeps this object's rotation.
  Ref<Object> lookAt;
  Vec3 lookAtOffset{0.0f};

  Vec3 DesiredPosition() const;
  Quat DesiredRotation(const Vec3& from) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The enabled cameras and virtual cameras of a world, so finding them costs nothing per frame.
class Cameras : public WorldService {
 public:
  explicit Cameras(World&) {}
  std::vector<Camera*> cameras;
  std::vector<VirtualCamera*> virtualCameras;
};

class CameraBrain : public Component {
 public:
  enum class UpdateMode { Manual, LateUpdate };
  UpdateMode updateMode = UpdateMode::Manual;

  // Places this object (the rendering camera) from the live virtual camera of highest
  // priority. A brain in Manual mode moves only when this is called.
  void ManualUpdate();
  VirtualCamera* ActiveVirtualCamera() const;

 protected:
  void OnLateUpdate() override {
    if (updateMode == UpdateMode::LateUpdate) ManualUpdate();
  }
};

}  // namespace engine
