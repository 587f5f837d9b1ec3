// A primitive mesh drawn at its object's transform with one flat colour. The primitives are
// unit sized in local space: a 1x1x1 box, a sphere of diameter 1, a capsule and a cylinder 1
// wide and 2 tall along Y, and a 1x1 plane in XZ facing +Y; the transform's scale sizes them.
#pragma once

#include <vector>

#include "platform/core/world.h"
#include "platform/math/color.h"

namespace engine {

enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane };

class MeshRenderer : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Color color = Color::White();
  bool castShadow = true;

  Bounds LocalBounds() const;
  // The world-space box around the mesh as its object stands now.
  Bounds WorldBounds() const { return TransformBounds(transform().LocalToWorld(), LocalBounds()); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The enabled renderers of a world, in the order they were enabled, for drawing.
class Renderers : public WorldService {
 public:
  explicit Renderers(World&) {}
  std::vector<MeshRenderer*> meshes;
};

}  // namespace engine
