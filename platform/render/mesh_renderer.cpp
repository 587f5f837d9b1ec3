#include "platform/render/mesh_renderer.h"

namespace engine {

void MeshRenderer::Resolve() const {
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

void Renderers::Remove(MeshRenderer& renderer) {
  if (renderer.index_ < 0) return;
  MeshRenderer* last = meshes_.back();
  meshes_[static_cast<size_t>(renderer.index_)] = last;
  last->index_ = renderer.index_;
  meshes_.pop_back();
  renderer.index_ = -1;
}

}  // namespace engine
