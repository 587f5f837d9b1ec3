// A primitive mesh drawn at its object's transform with one flat colour. The primitives are
// unit sized in local space: a 1x1x1 box, a sphere of diameter 1, a capsule and a cylinder 1
// wide and 2 tall along Y, and a 1x1 plane in XZ facing +Y; the transform's scale sizes them.
#pragma once

#include <cstdint>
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

 private:
  friend class Renderers;
  int32_t index_ = -1;  // in the Renderers list, or -1
};

// The enabled renderers of a world, for drawing. A removal moves the last one into the gap, so
// enabling and disabling cost the same with fifty renderers or fifty thousand.
class Renderers : public WorldService {
 public:
  explicit Renderers(World&) {}
  void Add(MeshRenderer& renderer);
  void Remove(MeshRenderer& renderer);
  const std::vector<MeshRenderer*>& Meshes() const { return meshes_; }

 private:
  std::vector<MeshRenderer*> meshes_;
};

}  // namespace engine
