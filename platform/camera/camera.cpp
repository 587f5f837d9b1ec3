/*
 * Turns camera transforms into view and projection matrices, and places the rendering camera from
 * virtual ones. Cameras and virtual cameras enter the world's Cameras service when enabled and
 * leave it when disabled, so the lists stay in enabling order. That order decides which camera is
 * the main one.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Camera* Camera::Main(World& world) {
  const Cameras* all = world.FindService<Cameras>();
  return all && !all->cameras.empty() ? all->cameras.front() : nullptr;
}

void Camera::OnEnable() {
  world().Service<Cameras>().cameras.push_back(this);
}

void Camera::OnDisable() {
  std::erase(world().Service<Cameras>().cameras, this);
}

void VirtualCamera::OnEnable() {
  world().Service<Cameras>().virtualCameras.push_back(this);
}

void VirtualCamera::OnDisable() {
  std::erase(world().Service<Cameras>().virtualCameras, this);
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  // Cameras look along their +Z; the view matrix wants -Z forward, so turn half a circle.
  const Mat4 world = t.LocalToWorld() * glm::scale(Mat4(1.0f), Vec3(-1, 1, -1));
  return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Mat4 Camera::ViewProjectionMatrix(float aspect) const {
  // This x flip cancels the one in ViewMatrix, leaving z negated: camera-local (1, 0, 5) reaches
  // the projection as (1, 0, -5). Being a mirror, it also reverses triangle winding.
  return ProjectionMatrix(aspect) * glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f)) * ViewMatrix();
}

std::optional<Vec2> Camera::WorldToScreenPoint(const Vec3& point, Vec2 screenSize) const {
  if (screenSize.x <= 0.0f || screenSize.y <= 0.0f) return std::nullopt;
  const Vec4 clip = ViewProjectionMatrix(screenSize.x / screenSize.y) * Vec4(point, 1.0f);
  // Dividing by a negative w would show a point behind the camera, mirrored.
  if (clip.w <= 0.0f) return std::nullopt;
  const Vec2 ndc = Vec2(clip.x, clip.y) / clip.w;
  // From -1..1 to pixels: (0, 0.5) on an 800 by 600 screen gives (400, 450).
  return (ndc + Vec2(1.0f)) * 0.5f * screenSize;
}

Vec3 VirtualCamera::DesiredPosition() const {
  if (Object* target = follow.Get()) return target->transform().Position() + followOffset;
  return transform().Position();
}

Quat VirtualCamera::DesiredRotation(const Vec3& from) const {
  if (Object* target = lookAt.Get())
    return LookRotation(target->transform().Position() + lookAtOffset - from);
  return transform().Rotation();
}

VirtualCamera* CameraBrain::ActiveVirtualCamera() const {
  VirtualCamera* best = nullptr;
  // The comparison is strict, so among equal priorities the one enabled first wins.
  for (VirtualCamera* c : world().Service<Cameras>().virtualCameras)
    if (!best || c->priority > best->priority) best = c;
  return best;
}

void CameraBrain::ManualUpdate() {
  VirtualCamera* vcam = ActiveVirtualCamera();
  if (!vcam) return;
  // Position comes first, since the rotation is aimed from it.
  const Vec3 position = vcam->DesiredPosition();
  transform().SetPositionAndRotation(position, vcam->DesiredRotation(position));
}

}  // namespace engine
