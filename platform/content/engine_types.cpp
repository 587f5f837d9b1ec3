#include "platform/content/engine_types.h"

#include "platform/animation/animator.h"
#include "platform/audio/audio_clips.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/ease.h"

namespace engine {

namespace {

void RegisterEases() {
  EnumNames<Ease>::values.clear();
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease ease = static_cast<Ease>(i);
    EnumNames<Ease>::values.emplace_back(std::string(EaseName(ease)), ease);
  }
}

}  // namespace

void RegisterEngineTypes(Registry& r) {
  RegisterEases();
  RegisterEnum<PrimitiveMesh>({{"Box", PrimitiveMesh::Box},
                               {"Sphere", PrimitiveMesh::Sphere},
                               {"Capsule", PrimitiveMesh::Capsule},
                               {"Cylinder", PrimitiveMesh::Cylinder},
                               {"Plane", PrimitiveMesh::Plane}});
  RegisterEnum<CameraBrain::UpdateMode>({{"Manual", CameraBrain::UpdateMode::Manual},
                                         {"LateUpdate", CameraBrain::UpdateMode::LateUpdate}});
  AssetTable<AudioClip>::kind = "sound clip";
  for (const auto& clip : AudioClips::Game().All())
    AssetTable<AudioClip>::Add(clip->Name(), clip.get());

  r.Add<Animator>("Animator").Field("speed", &Animator::speed);
  r.Add<AudioSource>("AudioSource").Field("volume", &AudioSource::volume);
  r.Add<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("backgroundColor", &Camera::backgroundColor);
  r.Add<CameraBrain>("CameraBrain").Field("updateMode", &CameraBrain::updateMode);
  r.Add<VirtualCamera>("VirtualCamera")
      .Field("priority", &VirtualCamera::priority)
      .Field("follow", &VirtualCamera::follow)
      .Field("followOffset", &VirtualCamera::followOffset)
      .Field("lookAt", &VirtualCamera::lookAt)
      .Field("lookAtOffset", &VirtualCamera::lookAtOffset);
  r.Add<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("color", &MeshRenderer::color)
      .Field("castShadow", &MeshRenderer::castShadow);
}

}  // namespace engine
