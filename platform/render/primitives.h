// The triangle meshes of the primitives a MeshRenderer names, built once on the CPU and kept in
// vertex buffers by the scene pass. Sizes match MeshRenderer::LocalBounds: a unit box and
// sphere, a capsule and a cylinder 1 wide and 2 tall along Y, a 1x1 plane in XZ facing +Y.
// Triangles wind counter-clockwise seen from outside, so back faces can be culled.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/math.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

// Round primitives come in two levels of detail: fine for what is drawn large, coarse for what
// is small on the screen (far characters, eyes); boxes and planes are the same in both.
enum class MeshDetail { Fine, Coarse };

MeshData BuildPrimitive(PrimitiveMesh mesh, MeshDetail detail);

inline constexpr PrimitiveMesh kPrimitiveMeshes[] = {PrimitiveMesh::Box, PrimitiveMesh::Sphere,
                                                     PrimitiveMesh::Capsule,
                                                     PrimitiveMesh::Cylinder, PrimitiveMesh::Plane};
inline constexpr MeshDetail kMeshDetails[] = {MeshDetail::Fine, MeshDetail::Coarse};

}  // namespace engine
