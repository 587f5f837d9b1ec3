// A mesh drawn at its object's transform: a built-in primitive in one flat colour, or a model
// read from a glTF file, whole or one node's mesh of it, in its materials' colours and textures
// tinted by the colour. A figure of rigid moving parts is an object for each part, each naming
// its node. The primitives are unit sized in local space: a 1x1x1
// box, a sphere of diameter 1, a capsule and a cylinder 1 wide and 2 tall along Y, and a 1x1 plane
// in XZ facing +Y; the transform's scale sizes them. A model keeps the size it was made at.
// A skinned mesh (a node with a skin) bends with the objects below this one that are named like
// its joints (the Animator's Body, Head, ArmL... or a ragdoll's bodies), skinned on the GPU.
//
//   {"type": "MeshRenderer", "model": "models/character_0.glb", "node": "Figure"}
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/model.h"
#include "platform/core/ref.h"
#include "platform/core/world.h"
#include "platform/math/color.h"

namespace engine {

enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane };

class MeshRenderer : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Color color = Color::White();
  bool castShadow = true;
  // When set, drawn instead of the primitive.
  const Model* model = nullptr;
  // The model's node (or mesh) whose own mesh is drawn, at the object's origin; empty: the whole
  // model as it was made.
  std::string node;

  Bounds LocalBounds() const;
  // The model's node drawn, or nullptr for the whole model (or a node name it lacks).
  const ModelNode* Node() const;
  // The objects that stand for a skin's joints: below this object, named like the joints'
  // nodes (the Animator moves them by the model's clips); a null Ref where there is none, and
  // the joint stays at rest. Found once per skin.
  const std::vector<Ref<Object>>& Joints(const ModelSkin& skin) const;
  // The skin posed as its joints' objects stand now: into `matrices` one per joint, each from the
  // mesh's space at rest to this object's space posed; returns the world box the posed mesh
  // keeps within (by the skin's reach around each joint), for culling.
  Bounds PoseSkin(const ModelSkin& skin, std::vector<Mat4>& matrices) const;
  // The world-space box around the mesh as its object stands now.
  Bounds WorldBounds() const { return TransformBounds(transform().LocalToWorld(), LocalBounds()); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Renderers;
  // What model and node the cached bounds were found for.
  void Resolve() const;
  int32_t index_ = -1;  // in the Renderers list, or -1
  mutable const Model* resolvedModel_ = nullptr;
  mutable std::string resolvedName_;
  mutable const ModelNode* resolvedNode_ = nullptr;
  mutable Bounds modelBounds_;
  mutable const ModelSkin* jointsOf_ = nullptr;
  mutable std::vector<Ref<Object>> joints_;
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
