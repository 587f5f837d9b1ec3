/*
 * While enabled, each shadow is held by pointer in its world's service, whose DrawBegin system
 * calls Place on it. Place works from the ground height, scale and caster height that OnFirstFrame
 * stored, and does nothing until then.
 */
#include "platform/render/blob_shadow.h"

#include <algorithm>

namespace engine {

void BlobShadow::OnFirstFrame() {
  ground_ = transform().Position().y;
  scale_ = transform().LocalScale();
  if (const Object* o = caster.Get()) casterStart_ = o->transform().Position().y;
  started_ = true;
}

void BlobShadow::OnEnable() {
  world().Service<BlobShadows>().Add(*this);
}

void BlobShadow::OnDisable() {
  if (auto* shadows = world().FindService<BlobShadows>()) shadows->Remove(*this);
}

void BlobShadow::Place() {
  const Object* o = caster.Get();
  if (!started_ || !o) return;
  const Vec3 at = o->transform().Position();
  const float rise = std::max(at.y - casterStart_, 0.0f);
  // With fadeHeight 4 and smallest 0.35, a rise of 2 gives 0.5, while 3 gives 0.25, held at 0.35.
  const float share = std::max(1.0f - rise / std::max(fadeHeight, 1e-3f), smallest);
  transform().Position({at.x, ground_, at.z});
  transform().LocalScale({scale_.x * share, scale_.y, scale_.z * share});
}

BlobShadows::BlobShadows(World& world)
    : world_(world), systemId_(world.AddSystem(SystemPhase::DrawBegin, [this] {
        for (BlobShadow* s : shadows_) s->Place();
      })) {
  shadows_.reserve(256);
}

BlobShadows::~BlobShadows() {
  world_.RemoveSystem(systemId_);
}

}  // namespace engine
