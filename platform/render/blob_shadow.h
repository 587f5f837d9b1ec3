// A flat shadow that lies on the ground under another object, wherever it flies: placed each
// time the world is drawn (DrawnPoses), under where that object is drawn, and smaller the higher
// the object is above where it stood. The shadow is this object's own mesh (a dark, flat,
// half-transparent disc); only its position and scale change.
//
//   {"name": "Shadow", "components": [{"type": "MeshRenderer", ...},
//                                     {"type": "BlobShadow", "caster": "Character/Body"}]}
#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "platform/core/world.h"
#include "platform/math/math.h"

namespace engine {

class BlobShadow : public Component {
 public:
  Ref<Object> caster;
  // Height above its start at which the shadow has shrunk to its smallest.
  float fadeHeight = 4.0f;
  // Its smallest size, as a share of its own.
  float smallest = 0.35f;

  // Moves the shadow under the caster as it stands now.
  void Place();

 protected:
  void OnFirstFrame() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool started_ = false;
  float ground_ = 0.0f;
  float casterStart_ = 0.0f;
  Vec3 scale_{1.0f};
};

// The enabled shadows of a world, placed before each drawing.
class BlobShadows : public WorldService {
 public:
  explicit BlobShadows(World& world);
  ~BlobShadows() override;
  void Add(BlobShadow& shadow) { shadows_.push_back(&shadow); }
  void Remove(BlobShadow& shadow) { std::erase(shadows_, &shadow); }

 private:
  World& world_;
  int systemId_;
  std::vector<BlobShadow*> shadows_;
};

}  // namespace engine
