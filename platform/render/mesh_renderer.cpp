#include "platform/render/mesh_renderer.h"

#include <algorithm>

namespace engine {

Bounds MeshRenderer::LocalBounds() const {
  switch (mesh) {
    case PrimitiveMesh::Box:
    case PrimitiveMesh::Sphere:
      return {Vec3(0), Vec3(1)};
    case PrimitiveMesh::Capsule:
    case PrimitiveMesh::Cylinder:
      return {Vec3(0), Vec3(1, 2, 1)};
    case PrimitiveMesh::Plane:
      return {Vec3(0), Vec3(1, 0, 1)};
  }
  return {};
}

void MeshRenderer::OnEnable() {
  world().Service<Renderers>().meshes.push_back(this);
}

void MeshRenderer::OnDisable() {
  std::erase(world().Service<Renderers>().meshes, this);
}

}  // namespace engine
