/*
 * Works out what a renderer draws, how large it is and how its skin is posed, and keeps the list
 * of enabled renderers. Node and bounds lookups are cached until the model or node name changes,
 * and joint objects until the skin or model does. Each renderer stores its own slot in the list,
 * which makes removal quick.
 */
#include "platform/render/mesh_renderer.h"

#include <algorithm>
#include <limits>

namespace engine {

void MeshRenderer::Resolve() const {
  // Callers check that model is set first, as a changed pair goes on to dereference it.
  if (resolvedModel_ == model && resolvedName_ == node) return;
  resolvedModel_ = model;
  resolvedName_ = node;
  resolvedNode_ = node.empty() ? nullptr : model->FindNode(node);
  modelBounds_ = model->BoundsOf(resolvedNode_);
}

const ModelNode* MeshRenderer::Node() const {
  if (!model) return nullptr;
  Resolve();
  return resolvedNode_;
}

const std::vector<Ref<Object>>& MeshRenderer::Joints(const ModelSkin& skin) const {
  // While this cache holds, a joint object added later below this one is not picked up.
  if (jointsOf_ == &skin && resolvedModel_ == model) return joints_;
  Resolve();
  jointsOf_ = &skin;
  joints_.clear();
  for (const int joint : skin.joints) {
    Transform* t = transform().FindBelow(model->nodes[static_cast<size_t>(joint)].name);
    joints_.emplace_back(t ? &t->object() : nullptr);
  }
  return joints_;
}

Bounds MeshRenderer::PoseSkin(const ModelSkin& skin, std::vector<Mat4>& matrices) const {
  const std::vector<Ref<Object>>& joints = Joints(skin);
  const Mat4 world = transform().LocalToWorld();
  const Mat4 toObject = glm::inverse(world);
  // A joint without an object stays where the file has it, seen from the node drawn.
  const ModelNode* drawn = Node();
  const Mat4 restToWorld = drawn ? world * glm::inverse(drawn->world) : world;
  matrices.resize(skin.joints.size());
  Vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (size_t j = 0; j < skin.joints.size(); ++j) {
    const Object* o = joints[j].Get();
    const Mat4 joint = o ? o->transform().LocalToWorld()
                         : restToWorld * model->nodes[static_cast<size_t>(skin.joints[j])].world;
    // Read right to left: from the mesh at rest to the joint, out to the world, then into this
    // object's space.
    matrices[j] = toObject * joint * skin.inverseBind[j];
    if (j >= skin.reach.size() || skin.reach[j] < 0.0f) continue;
    // The longest axis is used so the box still holds under uneven scale: a reach of 0.2 scaled by
    // (1, 2, 1) counts as 0.4.
    const float stretch = std::max(
        {glm::length(Vec3(joint[0])), glm::length(Vec3(joint[1])), glm::length(Vec3(joint[2]))});
    const Vec3 centre(joint[3]);
    low = glm::min(low, centre - Vec3(skin.reach[j] * stretch));
    high = glm::max(high, centre + Vec3(skin.reach[j] * stretch));
  }
  // If no joint had a usable reach, low and high still have their starting values, low above high,
  // and an empty box is returned.
  return low.x > high.x ? Bounds{} : Bounds{(low + high) * 0.5f, high - low};
}

Bounds MeshRenderer::LocalBounds() const {
  if (model) {
    Resolve();
    return modelBounds_;
  }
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
  world().Service<Renderers>().Add(*this);
}

void MeshRenderer::OnDisable() {
  world().Service<Renderers>().Remove(*this);
}

void Renderers::Add(MeshRenderer& renderer) {
  if (renderer.index_ >= 0) return;
  renderer.index_ = static_cast<int32_t>(meshes_.size());
  meshes_.push_back(&renderer);
}

// Removing B from [A, B, C] leaves [A, C], with C's index now 1.
void Renderers::Remove(MeshRenderer& renderer) {
  if (renderer.index_ < 0) return;
  MeshRenderer* last = meshes_.back();
  meshes_[static_cast<size_t>(renderer.index_)] = last;
  last->index_ = renderer.index_;
  meshes_.pop_back();
  // This comes last because the renderer may itself be the last one, whose index was just written
  // above.
  renderer.index_ = -1;
}

}  // namespace engine
